#pragma once

#include "PluginLookAndFeel.h"

/** The common part of the stepping combos' look-and-feels: no popup menu is ever drawn, and the
    box's own text label keeps empty bounds, so the box draws everything itself. */
class SilentComboLookAndFeel : public PluginLookAndFeel
{
public:
    static constexpr float fontHeight = 11.0f;

    ~SilentComboLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
