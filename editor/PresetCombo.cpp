/*
 * Draws the current preset's name and toggles the browser when its middle is clicked. A preset
 * change travels from the manager's listener call through the forwarder to the handler set in the
 * constructor, which stores the preset and asks for a repaint. The listener is registered after
 * all members exist and removed before they are destroyed.
 */
#include "PresetCombo.h"

#include "OndrixLookAndFeel.h"
#include "Stylesheet.h"

PresetCombo::PresetCombo (ondrix::PresetManager& manager, juce::Component& window, juce::Component& closer)
    : presetManager (manager),
      presetWindow (window),
      windowCloser (closer),
      font (Stylesheet::ABeeZeeRegular.withPointHeight (10.0f)),
      forwarder ([this] (const ondrix::PresetManager::Preset& preset)
             {
                 shownPreset = preset;
                 repaint();
             })
{
    setRepaintsOnMouseActivity (true);
    presetManager.addListener (this);
}

PresetCombo::~PresetCombo()
{
    presetManager.removeListener (this);
}

void PresetCombo::resized()
{
    // A width of 400 gives a clickable span from 50 to 350; at 100 or less the span is empty and
    // clicks do nothing.
    hitArea = { (float) endMargin, 0.0f, (float) juce::jmax (getWidth() - 2 * endMargin, 0), (float) getHeight() };
}

void PresetCombo::paint (juce::Graphics& g)
{
    using Ids = ondrix::OndrixLookAndFeel;

    g.setColour (findColour (Ids::presetComboLineColourId));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setFont (font);
    g.setColour (findColour (Ids::presetComboTextColourId).withAlpha (hovered ? 0.8f : 1.0f));
    g.drawFittedText (getShownName(), { 0, 0, juce::jmax (getWidth() - 12, 0), getHeight() },
                      juce::Justification::centred, 1, 1.0f);
}

void PresetCombo::mouseMove (const juce::MouseEvent& e)
{
    if (hitArea.contains (e.position))
        hovered = true;
    repaint();
}

void PresetCombo::mouseExit (const juce::MouseEvent&)
{
    // No repaint is needed here, because setRepaintsOnMouseActivity already asks for one when the
    // mouse leaves.
    hovered = false;
}

void PresetCombo::mouseDown (const juce::MouseEvent& e)
{
    if (hitArea.contains (e.position))
        setBrowserShown (! presetWindow.isVisible());
}

void PresetCombo::setBrowserShown (bool shouldShow)
{
    // The browser is raised last so that it lies above the closer; false keeps toFront from taking
    // the keyboard focus.
    windowCloser.setVisible (shouldShow);
    presetWindow.setVisible (shouldShow);
    if (shouldShow)
        presetWindow.toFront (false);
}

void PresetCombo::presetChanged (const ondrix::PresetManager::Preset& preset)
{
    forwarder.forward (preset);
}

void PresetCombo::presetListChanged() {}
