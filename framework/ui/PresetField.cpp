/*
 * Draws a text editor as a rounded box through a look and feel that the field owns. Colours are
 * looked up from the editor at paint time, and the outline and placeholder are drawn last, over
 * the text.
 */
#include "PresetField.h"

#include "ParentColour.h"

#include <OndrixFonts.h>

namespace ondrix
{
namespace
{
juce::Rectangle<float> fieldShape (int width, int height)
{
    // The inset of one pixel leaves room for the outline, whose stroke lies half outside the
    // shape: 200 by 40 becomes 198 by 38.
    return { 1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) };
}
} // namespace

void PresetField::PresetFieldLnf::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The editor and its caret look up these standard ids themselves, so the field's own colours
    // are copied to them at each background paint.
    setColour (juce::TextEditor::textColourId, findParentColour (editor, presetFieldTextColourId));
    setColour (juce::TextEditor::highlightedTextColourId, findParentColour (editor, presetFieldHighlightedTextColourId));
    setColour (juce::TextEditor::highlightColourId, findParentColour (editor, presetFieldHighlightColourId));
    setColour (juce::CaretComponent::caretColourId, findParentColour (editor, presetFieldCaretColourId));

    g.setColour (findParentColour (editor, presetFieldBackgroundColourId));
    g.fillRoundedRectangle (fieldShape (width, height), 8.0f);
}

void PresetField::PresetFieldLnf::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled() || ! editor.hasKeyboardFocus (true) || editor.isReadOnly())
        return;

    g.setColour (findParentColour (editor, presetFieldOutlineColourId));
    g.drawRoundedRectangle (fieldShape (width, height), 8.0f, 1.0f);
}

PresetField::PresetField()
{
    setReadOnly (false);
    setMultiLine (false);
    setIndents (leftIndent, 0);
    setJustification (juce::Justification::centredLeft);
    setFont (QuicksandRegular.withPointHeight (fontPointHeight));
    setWantsKeyboardFocus (true);
    setLookAndFeel (&lnf);
}

PresetField::~PresetField()
{
    // The look and feel is a member and is destroyed before the TextEditor base, so it has to be
    // detached first.
    setLookAndFeel (nullptr);
}

void PresetField::paintOverChildren (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false) && isEmpty())
    {
        // Starts at the same indents as typed text: a field of 286 by 49 with indents 24 and 0
        // leaves 262 by 49.
        const juce::Rectangle<int> area (getLeftIndent(), getTopIndent(), getWidth() - getLeftIndent(), getHeight() - getTopIndent());
        if (! area.isEmpty())
        {
            g.setColour (findParentColour (*this, OndrixLookAndFeel::presetFieldPlaceholderColourId));
            g.setFont (getFont());
            g.drawText (placeholderText, area, juce::Justification::centredLeft, true);
        }
    }

    // This override replaces the base version, which would otherwise have drawn the outline.
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}
} // namespace ondrix
