#pragma once

#include "../ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ondrix
{
/** A pill-shaped toggle with a caption: filled when on, outlined when off. Clicking toggles it;
    with a parameter id it follows and sets that parameter. */
class TextToggleButton : public juce::ToggleButton
{
public:
    TextToggleButton (const juce::String& buttonName, const juce::String& caption);
    TextToggleButton (ParameterManager& manager, const juce::String& id, const juce::String& caption);
    ~TextToggleButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String paramId;
    juce::String caption;
    std::unique_ptr<juce::Button::Listener> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextToggleButton)
};
} // namespace ondrix
