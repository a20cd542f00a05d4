/*
 * Supplies the fonts, the colours and the editing text for value labels, without keeping any
 * state. prepareEditor() ties these together: it rewrites the editor's text through editableText()
 * and then applies the value font and the given colour.
 */
#include "ValueLabelStyle.h"

#include "NearlyEqual.h"
#include "Stylesheet.h"

#include <cmath>

juce::Font ValueLabelStyle::nameFont()
{
    return Stylesheet::RunicRegular.withPointHeight (nameFontHeight);
}

juce::Font ValueLabelStyle::valueFont()
{
    return Stylesheet::MontserratLight.withPointHeight (valueFontHeight);
}

void ValueLabelStyle::applyColours (juce::Label& label, juce::Colour colour, bool enabled)
{
    label.setColour (juce::Label::textColourId, colour.withAlpha ((juce::uint8) (enabled ? 0xFF : 0x80)));
    label.setColour (juce::TextEditor::highlightedTextColourId, colour);
    label.setColour (juce::CaretComponent::caretColourId, colour);
    label.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::TextEditor::highlightColourId, colour.contrasting (0.6f));
}

juce::String ValueLabelStyle::editableText (const juce::String& shownText, const ondrix::ParamData* record)
{
    const auto isKiloHertz = shownText.containsIgnoreCase ("khz");
    // Also true for kHz, since "khz" contains "hz"; only the kHz flag scales the value. "1.5 kHz"
    // becomes 1500 and "440 Hz" stays 440.
    const auto isHertz = shownText.containsIgnoreCase ("hz");

    auto value = shownText.getFloatValue();
    if (isKiloHertz)
        value *= 1000.0f;

    // With a record its step decides, so 3 at a step of 0.1 becomes "3.0". Without one the value
    // decides: 3 gives "3" and 3.5 gives "3.5".
    const auto whole = isKiloHertz || isHertz
                    || (record != nullptr ? nearlyEqual (record->range.interval, 1.0f)
                                          : nearlyEqual (std::fmod (value, 1.0f), 0.0f));

    // The cast drops the fraction instead of rounding: "440.7 Hz" gives "440".
    return whole ? juce::String ((int) value) : juce::String (value, 1);
}

void ValueLabelStyle::prepareEditor (juce::TextEditor& editor, const ondrix::ParamData* record, juce::Colour colour)
{
    // Passing false sends no change message for this rewrite. It must precede selectAll(), which
    // selects the text present at that moment.
    editor.setText (editableText (editor.getText(), record), false);
    editor.selectAll();
    editor.removeColour (juce::TextEditor::textColourId);
    editor.applyFontToAllText (valueFont());
    editor.applyColourToAllText (colour);
    editor.setColour (juce::TextEditor::textColourId, colour);
    editor.setMultiLine (false);
    editor.setJustification (juce::Justification::centred);
    editor.setBorder ({ 0, 0, -1, -2 });
    editor.setIndents (0, 0);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}
