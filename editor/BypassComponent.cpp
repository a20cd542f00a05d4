/*
 * Paints half-transparent black over the component's whole area, with rounded corners.
 */
#include "BypassComponent.h"

void BypassComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}
