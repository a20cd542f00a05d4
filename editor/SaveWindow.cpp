/*
 * Runs the dialog that asks for a preset name. The save button and the return key both end in
 * save(), which either shows why the name was refused or passes the checked name to the processor
 * and hides the window. The processor is held by reference and must outlive the window.
 */
#include "SaveWindow.h"

#include "PresetName.h"
#include "Stylesheet.h"

SaveWindow::SaveWindow (ondrix::OndrixPluginProcessor& p) : processor (p)
{
    titleLabel.setText ("name your preset", juce::dontSendNotification);
    titleLabel.setFont (Stylesheet::ABeeZeeRegular.withPointHeight (12.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    presetField.addListener (this);
    presetField.placeholderText = "preset name here";

    addAndMakeVisible (presetField);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);

    refusalLabel.setFont (Stylesheet::ABeeZeeRegular.withPointHeight (9.0f));
    refusalLabel.setJustificationType (juce::Justification::centred);
    refusalLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (refusalLabel);

    cancelButton.onClick = [this]
    {
        clear();
        setVisible (false);
    };
    saveButton.onClick = [this] { save(); };
}

SaveWindow::~SaveWindow()
{
    presetField.removeListener (this);
}

void SaveWindow::save()
{
    const auto checked = ondrix::PresetName::check (presetField.getText());
    if (! checked.isValid())
    {
        // Returning here leaves the typed text in the field, ready to be corrected.
        refusalLabel.setText (checked.error, juce::dontSendNotification);
        return;
    }

    refusalLabel.setText ({}, juce::dontSendNotification);
    // Passes on the name from the check result, not the field's text, so what is saved is what was
    // accepted.
    processor.savePreset (checked.name);
    setVisible (false);
}

void SaveWindow::clear()
{
    presetField.clearField();
    refusalLabel.setText ({}, juce::dontSendNotification);
}

void SaveWindow::resized()
{
    // In an 800 by 600 window the panel starts at (225, 210). A window smaller than the panel
    // gives negative offsets, so the panel is cut off evenly.
    panelBounds = { getWidth() / 2 - panelWidth / 2, getHeight() / 2 - panelHeight / 2, panelWidth, panelHeight };
    panelImage = juce::ImageCache::getFromMemory (BinaryData::windowsave_png, BinaryData::windowsave_pngSize);

    // The offsets share one column of 286 pixels, the panel's 350 less 32 on each side. The two
    // buttons fill it as 139 + 8 + 139.
    const auto px = panelBounds.getX(), py = panelBounds.getY();
    titleLabel.setBounds (px + 32, py + 38, 286, 19);
    presetField.setBounds (px + 32, py + 78, 286, 29);
    cancelButton.setBounds (px + 32, py + 116, 139, 29);
    saveButton.setBounds (px + 179, py + 116, 139, 29);
    refusalLabel.setBounds (px + 32, py + 148, 286, 16);
}

void SaveWindow::paint (juce::Graphics& g)
{
    if (panelImage.isValid())
        g.drawImage (panelImage, panelBounds.toFloat(), juce::RectanglePlacement::fillDestination);

    const auto titleColour = findColour (ondrix::OndrixLookAndFeel::saveWindowTitleColourId);
    // Set while painting, so the labels pick up a changed look-and-feel colour at the next
    // repaint.
    titleLabel.setColour (juce::Label::textColourId, titleColour);
    refusalLabel.setColour (juce::Label::textColourId, titleColour);
}

void SaveWindow::visibilityChanged()
{
    // Also called on hiding, where nothing is cleared; the reset on showing is what removes the
    // name left by a successful save.
    if (isVisible())
        clear();
}

void SaveWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    save();
}

void SaveWindow::textEditorTextChanged (juce::TextEditor&)
{
    // The reason shown belonged to the text before this edit.
    refusalLabel.setText ({}, juce::dontSendNotification);
}
