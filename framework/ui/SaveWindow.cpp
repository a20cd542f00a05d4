/*
 * Asks for a preset name over a dimmed background and hands it to the processor. The return key
 * and the right button share one path: the name is checked, and it is either refused with a
 * message while the window stays open, or saved and the window hidden. Showing the window clears
 * the field and message, so each opening starts blank.
 */
#include "SaveWindow.h"

#include "../OndrixLookAndFeel.h"
#include "../PresetName.h"

#include <OndrixFonts.h>

namespace ondrix
{
SaveWindow::SaveWindow (OndrixPluginProcessor& p) : processor (p)
{
    titleLabel.setText ("NAME YOUR PRESET", juce::dontSendNotification);
    titleLabel.setFont (QuicksandBold.withPointHeight (12.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    presetField.addListener (this);
    presetField.placeholderText = "preset name here";
    addAndMakeVisible (presetField);
    addAndMakeVisible (leftButton);
    addAndMakeVisible (rightButton);

    refusalLabel.setFont (QuicksandRegular.withPointHeight (9.0f));
    refusalLabel.setJustificationType (juce::Justification::centred);
    // The message only displays text, so clicks on it go to what lies beneath.
    refusalLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (refusalLabel);

    leftButton.onClick = [this] { cancel(); };
    rightButton.onClick = [this] { save(); };
}

SaveWindow::~SaveWindow()
{
    presetField.removeListener (this);
}

void SaveWindow::cancel()
{
    clear();
    setVisible (false);
}

void SaveWindow::clear()
{
    presetField.clear(); // text and undo history
    refusalLabel.setText ({}, juce::dontSendNotification);
}

void SaveWindow::save()
{
    // An empty field is ignored without a message, and the window stays open.
    if (presetField.isEmpty())
        return;

    const auto checked = PresetName::check (presetField.getText());
    if (! checked.isValid())
    {
        refusalLabel.setText (checked.error, juce::dontSendNotification);
        return;
    }

    refusalLabel.setText ({}, juce::dontSendNotification);
    // The name returned by the check is saved, not the raw text of the field.
    processor.savePreset (checked.name);
    setVisible (false);
}

void SaveWindow::paint (juce::Graphics& g)
{
    // An alpha of 0x80 is 128 of 255, so what lies behind stays about half visible.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));

    g.setColour (findColour (OndrixLookAndFeel::saveWindowPanelColourId, true));
    g.fillRoundedRectangle (panelBounds.toFloat(), 8.0f);

    const auto titleColour = findColour (OndrixLookAndFeel::saveWindowTitleColourId, true);
    // Labels draw themselves after their parent, so colours set here apply to the same paint.
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    refusalLabel.setColour (juce::Label::textColourId, titleColour);
}

void SaveWindow::resized()
{
    // Centred across; the top edge lies 110 above the middle, so a height of 600 puts it at 190.
    panelBounds = { getWidth() / 2 - panelWidth / 2, getHeight() / 2 - 110, panelWidth, panelHeight };
    const auto px = panelBounds.getX();
    const auto py = panelBounds.getY();

    titleLabel.setBounds (px + 32, py + 32, 286, 19);
    presetField.setBounds (px + 32, py + 72, 286, 49);
    leftButton.setBounds (px + 32, py + 145, 139, 44);
    // The buttons line up with the field: 32 + 139 ends at 171, a gap of 8 leads to 179, and 179 +
    // 139 ends at 318, as does 32 + 286.
    rightButton.setBounds (px + 179, py + 145, 139, 44);
    refusalLabel.setBounds (px + 32, py + 195, 286, 16);
}

void SaveWindow::visibilityChanged()
{
    // Clearing on showing also covers a save, which hides the window with its text still in the
    // field.
    if (isVisible())
        clear();
}

void SaveWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The right button's callback may have been replaced or cleared by the owner.
    if (rightButton.onClick != nullptr)
        rightButton.onClick();
}

void SaveWindow::textEditorTextChanged (juce::TextEditor&)
{
    // A refusal applies to the text that was checked, so an edit removes it.
    refusalLabel.setText ({}, juce::dontSendNotification);
}
} // namespace ondrix
