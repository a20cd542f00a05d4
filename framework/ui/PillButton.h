#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's two dialog-button styles, drawn over the button's whole bounds with its
    button text as the caption. Hovered means the pointer is over the button or dragging from it. */
void drawPillOutlineButton (juce::Button& button, juce::Graphics& g);
void drawPillFilledButton (juce::Button& button, juce::Graphics& g);

/** A dialog button drawn in one of the two styles. */
class PillButton : public juce::Button
{
public:
    enum class Style
    {
        outline,
        filled
    };

    PillButton (const juce::String& buttonName, const juce::String& caption, Style style);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Style style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};
} // namespace ondrix
