#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ondrix
{
/** A framework dialog button showing a white line icon in a rounded outline; border and icon
    dim while the pointer is over it. */
class DialogIconButton : public juce::Button
{
public:
    DialogIconButton (const juce::String& buttonName, std::unique_ptr<juce::Drawable> icon);
    /** The framework's save icon. */
    static std::unique_ptr<juce::Drawable> createSaveIcon();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogIconButton)
};
} // namespace ondrix
