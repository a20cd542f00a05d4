#pragma once

#include "OndrixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The save dialog's name entry: one line, a placeholder while empty and unfocused, and a
    rounded border that turns into the focus outline. */
class PresetField : public juce::TextEditor
{
public:
    class PresetFieldLnf : public ondrix::OndrixLookAndFeel
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

    PresetField();
    ~PresetField() override;

    void paintOverChildren (juce::Graphics&) override;

    /** Removes all text and the undo history. */
    void clearField();

    PresetFieldLnf lnf;
    juce::String placeholderText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetField)
};
