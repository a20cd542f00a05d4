/*
 * Styles a JUCE text editor through a look-and-feel that the field itself owns. On each paint the
 * background step first copies the palette's colours onto the editor, then draws the border; the
 * text follows, and paintOverChildren adds the placeholder and focus outline on top.
 */
#include "PresetField.h"

#include "ui/ParentColour.h"
#include "Stylesheet.h"

namespace
{
using Ids = ondrix::OndrixLookAndFeel;

// Leaves one pixel on each side so the 1-pixel stroke, centred on the edge, is not clipped: 200 x
// 24 gives 198 x 22 at (1, 1). Tiny sizes stop at zero instead of going negative.
juce::Rectangle<float> insetBounds (int width, int height)
{
    return { 1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0) };
}

void setColourIfChanged (juce::Component& c, int colourId, juce::Colour colour)
{
    // This runs while painting, and a colour change asks for another repaint, so equal colours are
    // skipped. The isColourSpecified test matters because findColour may return an inherited
    // colour that the editor does not hold itself.
    if (! c.isColourSpecified (colourId) || c.findColour (colourId) != colour)
        c.setColour (colourId, colour);
}
} // namespace

void PresetField::PresetFieldLnf::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    setColourIfChanged (editor, juce::TextEditor::textColourId, ondrix::findParentColour (editor, Ids::presetFieldTextColourId));
    setColourIfChanged (editor, juce::TextEditor::highlightedTextColourId, ondrix::findParentColour (editor, Ids::presetFieldHighlightedTextColourId));
    setColourIfChanged (editor, juce::TextEditor::highlightColourId, ondrix::findParentColour (editor, Ids::presetFieldHighlightColourId));
    setColourIfChanged (editor, juce::CaretComponent::caretColourId, ondrix::findParentColour (editor, Ids::presetFieldCaretColourId));

    g.setColour (ondrix::findParentColour (editor, Ids::presetFieldBackgroundColourId));
    g.drawRoundedRectangle (insetBounds (width, height), 5.0f, 1.0f);
}

void PresetField::PresetFieldLnf::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled() || ! editor.hasKeyboardFocus (true) || editor.isReadOnly())
        return;

    g.setColour (ondrix::findParentColour (editor, Ids::presetFieldOutlineColourId));
    g.drawRoundedRectangle (insetBounds (width, height), 5.0f, 1.0f);
}

PresetField::PresetField()
{
    setReadOnly (false);
    setMultiLine (false);
    setIndents (24, 0);
    setJustification (juce::Justification::centredLeft);
    setFont (Stylesheet::ABeeZeeRegular.withPointHeight (9.0f));
    setWantsKeyboardFocus (true);
    setLookAndFeel (&lnf);
}

PresetField::~PresetField()
{
    // lnf is destroyed before the TextEditor base, so the base must stop pointing to it first.
    setLookAndFeel (nullptr);
}

void PresetField::clearField()
{
    clear(); // also drops the undo history and repaints
}

void PresetField::paintOverChildren (juce::Graphics& g)
{
    if (! hasKeyboardFocus (false) && isEmpty())
    {
        // Using the editor's own indents starts the placeholder where typed text would start, 24
        // pixels in.
        const auto left = getLeftIndent(), top = getTopIndent();
        const juce::Rectangle<int> area (left, top, getWidth() - left, getHeight() - top);
        if (area.getWidth() > 0 && area.getHeight() > 0)
        {
            g.setColour (ondrix::findParentColour (*this, Ids::presetFieldPlaceholderColourId));
            g.setFont (getFont());
            g.drawText (placeholderText, area, juce::Justification::centredLeft, true);
        }
    }

    // This override replaces TextEditor's version, which would otherwise draw the outline, so the
    // call has to be made here.
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}
