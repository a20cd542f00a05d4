/*
 * Shows the current preset's name and toggles the browser window on a press. Preset changes pass
 * from the manager through the forwarder, which stores them and repaints on the message thread,
 * where painting also happens.
 */
#include "PresetCombo.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixFonts.h>

namespace ondrix
{
PresetCombo::PresetCombo (PresetManager& manager, juce::Component& window, juce::Component& closer)
    : presetManager (manager),
      presetWindow (window),
      windowCloser (closer),
      font (QuicksandSemiBold.withPointHeight (fontPointHeight)),
      forwarder ([this] (const PresetManager::Preset& p)
                 {
                     shownPreset = p;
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

juce::String PresetCombo::getShownText() const
{
    // A modified preset named "Warm Pad" is shown as "WARM PAD*".
    return shownPreset.name.toString().toUpperCase() + (modified ? "*" : "");
}

void PresetCombo::paint (juce::Graphics& g)
{
    g.setColour (findColour (OndrixLookAndFeel::presetComboLineColourId, true));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (findColour (OndrixLookAndFeel::presetComboTextColourId, true).withAlpha (isMouseOver (false) ? 0.8f : 1.0f));
    g.setFont (font);
    // The text area stops 12 pixels before the right edge; a bar narrower than that gets an empty
    // area, not a negative width.
    g.drawFittedText (getShownText(), { 0, 0, juce::jmax (getWidth() - 12, 0), getHeight() },
                      juce::Justification::centredRight, 1, 1.0f);
}

void PresetCombo::resized() {}

void PresetCombo::mouseMove (const juce::MouseEvent&)
{
    repaint();
}

void PresetCombo::mouseDown (const juce::MouseEvent&)
{
    windowCloser.setVisible (! windowCloser.isVisible());
    presetWindow.setVisible (! presetWindow.isVisible());
    // Raised after the closer is toggled, so the window lies above its siblings; false leaves the
    // keyboard focus where it is.
    presetWindow.toFront (false);
}

void PresetCombo::presetChanged (const PresetManager::Preset& preset)
{
    forwarder.forward (preset);
}

void PresetCombo::presetListChanged() {}
} // namespace ondrix
