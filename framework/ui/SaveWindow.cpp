#include "SaveWindow.h"

#include "../OndrixLookAndFeel.h"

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

    leftButton.onClick = [this] { cancel(); };
    rightButton.onClick = [this] { save(); };
}

SaveWindow::~SaveWindow()
{
    presetField.removeListener (this);
}

void SaveWindow::cancel()
{
    presetField.clear(); // text and undo history
    setVisible (false);
}

void SaveWindow::save()
{
    if (presetField.isEmpty())
        return;

    processor.savePreset (presetField.getText());
    setVisible (false);
}

void SaveWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));

    g.setColour (findColour (OndrixLookAndFeel::saveWindowPanelColourId, true));
    g.fillRoundedRectangle (panelBounds.toFloat(), 8.0f);

    titleLabel.setColour (juce::Label::textColourId, findColour (OndrixLookAndFeel::saveWindowTitleColourId, true));
}

void SaveWindow::resized()
{
    panelBounds = { getWidth() / 2 - panelWidth / 2, getHeight() / 2 - 110, panelWidth, panelHeight };
    const auto px = panelBounds.getX();
    const auto py = panelBounds.getY();

    titleLabel.setBounds (px + 32, py + 32, 286, 19);
    presetField.setBounds (px + 32, py + 72, 286, 49);
    leftButton.setBounds (px + 32, py + 145, 139, 44);
    rightButton.setBounds (px + 179, py + 145, 139, 44);
}

void SaveWindow::visibilityChanged()
{
    if (isVisible())
    {
        presetField.clear();
    }
}

void SaveWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The right button's callback may have been replaced or cleared by the owner.
    if (rightButton.onClick != nullptr)
        rightButton.onClick();
}
} // namespace ondrix
