#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A colour looked up through the component's parent, or through the component itself while it
    has none (a parentless component must still draw). */
inline juce::Colour findColourThroughParent (const juce::Component& component, int colourId)
{
    if (const auto* parent = component.getParentComponent())
        return parent->findColour (colourId);
    return component.findColour (colourId);
}
