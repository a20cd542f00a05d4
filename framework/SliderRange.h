#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace ondrix
{
/** A double-precision copy of a parameter's range for a juce::Slider that maps and snaps exactly
    as the parameter does (logarithmic frequency ranges included). A snap function, when given,
    replaces the parameter's own snapping. */
juce::NormalisableRange<double> makeSliderRange (const juce::NormalisableRange<float>& source,
                                                 std::function<double (double, double, double)> snap = {});
} // namespace ondrix
