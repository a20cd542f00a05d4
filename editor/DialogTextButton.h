#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A dialog button drawn as a rounded outline with a centred caption; only hovering changes
    its look. The derived buttons give the four colour ids. */
class DialogTextButton : public juce::Button
{
public:
    struct ColourIds
    {
        int border, borderHover, text, textHover;
    };

    DialogTextButton (const juce::String& buttonName, const juce::String& caption, ColourIds ids);
    ~DialogTextButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::String text;

private:
    ColourIds colourIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogTextButton)
};
