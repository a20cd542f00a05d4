#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A button that draws one embedded icon, recoloured by state, centred at a fixed size. */
class IconButton : public juce::Button
{
public:
    enum Type : int
    {
        previous = 0,
        next = 1,
        save = 2,
        reset = 3,
        driveTab = 5 // a toggle: faded while off
    };

    static constexpr float offTabAlpha = 0.3f;

    explicit IconButton (Type type);
    ~IconButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    /** JUCE calls this on every toggle and mouse state change. */
    void buttonStateChanged() override;

    /** The icon's colour for the given mouse state. */
    juce::Colour getIconColour (bool isOver, bool isDown) const;

    Type getType() const { return type; }
    juce::Rectangle<float> getIconBounds() const;

private:
    void updateTabLook();

    std::unique_ptr<juce::Drawable> icon;
    Type type;
    float iconWidth = 0.0f, iconHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
