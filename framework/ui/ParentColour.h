#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** A colour as the control's parent sees it (its own overrides, its parents', then the
    look-and-feel in force). A control without a parent looks the colour up on itself. */
inline juce::Colour findParentColour (const juce::Component& control, int colourId)
{
    const auto* parent = control.getParentComponent();
    return (parent != nullptr ? *parent : control).findColour (colourId, true);
}
} // namespace ondrix
