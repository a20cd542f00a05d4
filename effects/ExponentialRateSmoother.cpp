/*
 * Sizes the per-channel state and turns the attack and release times into per-sample step
 * fractions.
 */
#include "ExponentialRateSmoother.h"

#include "FloatCompare.h"

#include <cmath>

void ExponentialRateSmoother::init (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    state.resize ((size_t) spec.numChannels, 0.0f);
    attackCoefficient = coefficientFor (attackTime);
    releaseCoefficient = coefficientFor (releaseTime);
}

float ExponentialRateSmoother::coefficientFor (float ms) const noexcept
{
    // A zero time jumps to the input in one sample, avoiding a division by zero.
    if (ondrix::approximatelyZero (ms))
        return 1.0f;
    return 1.0f - std::exp (-1.0f / (ms * (sampleRate * 0.001f)));
}
