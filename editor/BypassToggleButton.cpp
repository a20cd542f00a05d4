/*
 * Draws a toggle as a filled ellipse whose opacity shows whether it is enabled. The attachment
 * made in the constructor ties the toggle state to the parameter.
 */
#include "BypassToggleButton.h"

#include "ButtonStateColour.h"
#include "ParameterBinding.h"
#include "PluginLookAndFeel.h"

BypassToggleButton::BypassToggleButton (ondrix::ParameterManager& m, const juce::String& id) : manager (m), paramId (id)
{
    attachment = bindToggle (*this, manager, paramId);
}

BypassToggleButton::~BypassToggleButton() = default;

juce::Colour BypassToggleButton::getFillColour (bool isOver, bool isDown) const
{
    // The toggle state picks the base colour; a press then takes precedence over hovering.
    const auto normal = findColour (getToggleState() ? PluginLookAndFeel::powerOnColourId : PluginLookAndFeel::powerOffColourId);
    return buttonStateColour (normal, isDown, isOver);
}

void BypassToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);
    g.setColour (getFillColour (highlighted, down));
    g.fillEllipse (getLocalBounds().toFloat());
}
