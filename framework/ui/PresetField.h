#pragma once

#include "../OndrixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's preset-name field: a filled rounded box, outlined while it has the focus,
    with a placeholder while it is empty and unfocused. */
class PresetField : public juce::TextEditor
{
public:
    class PresetFieldLnf : public OndrixLookAndFeel
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };

    static constexpr int leftIndent = 24;
    static constexpr float fontPointHeight = 11.0f;

    PresetField();
    ~PresetField() override;

    void paintOverChildren (juce::Graphics&) override;

    juce::String placeholderText;

private:
    PresetFieldLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetField)
};
} // namespace ondrix
