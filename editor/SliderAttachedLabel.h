#pragma once

#include "ControlAttachedLabelEmitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The small label under a knob or fader: the control's name, or its value while the control is
    hovered (and for the revert delay after); a double-click lets the user type a value. */
class SliderAttachedLabel : public juce::Component,
                            public ondrix::ControlAttachedLabelEmitter::Listener,
                            public juce::Label::Listener
{
public:
    explicit SliderAttachedLabel (ondrix::ControlAttachedLabelEmitter& emitter);
    ~SliderAttachedLabel() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void colourChanged() override;

    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void textChanged (const juce::String& text) override;
    void labelTextChanged (juce::Label*) override;

    juce::Label& getLabel() noexcept { return label; }

private:
    ondrix::ControlAttachedLabelEmitter& emitter;
    juce::Label label;
    juce::Font font;
    float fontHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachedLabel)
};
