#pragma once

#include "ParamData.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The look and the typing rules shared by the value labels and the edit boxes. */
class ValueLabelStyle
{
public:
    static constexpr float nameFontHeight = 14.0f;
    static constexpr float valueFontHeight = 9.0f;

    /** Runic at point height 14 for a control's name, Montserrat Light at point height 9 for its value. */
    static juce::Font nameFont();
    static juce::Font valueFont();

    /** Colours a label and the editor it creates from one text colour; the text is at half
        alpha while the control is disabled. */
    static void applyColours (juce::Label& label, juce::Colour colour, bool enabled);

    /** The text a user starts editing from, given the value text on show: kHz values in Hz, and
        a whole number for frequencies, for parameters that step by 1 and, without a parameter,
        for whole values; otherwise one decimal. */
    static juce::String editableText (const juce::String& shownText, const ondrix::ParamData* record);

    /** Puts the editable text into a label's editor, selected, in the value font and colour. */
    static void prepareEditor (juce::TextEditor& editor, const ondrix::ParamData* record, juce::Colour colour);
};
