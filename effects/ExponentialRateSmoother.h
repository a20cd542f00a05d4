#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Per-channel one-pole follower with separate rise (attack) and fall (release) times.
// Callers pass a magnitude or a level, never a signed sample.
class ExponentialRateSmoother
{
public:
    void init (const juce::dsp::ProcessSpec& spec);

    void setAttackTime (float ms)
    {
        attackTime = ms;
        attackCoefficient = coefficientFor (ms);
    }

    void setReleaseTime (float ms)
    {
        releaseTime = ms;
        releaseCoefficient = coefficientFor (ms);
    }

    float process (float x, int channel) noexcept
    {
        float& y = state[(size_t) channel];
        y += (x - y) * (x > y ? attackCoefficient : releaseCoefficient);
        return y;
    }

    // process over a block of one channel's magnitudes; out may be the input.
    void process (const float* x, float* out, int numSamples, int channel) noexcept
    {
        float y = state[(size_t) channel];
        const float attack = attackCoefficient;
        const float release = releaseCoefficient;
        for (int i = 0; i < numSamples; ++i)
        {
            y += (x[i] - y) * (x[i] > y ? attack : release);
            out[i] = y;
        }
        state[(size_t) channel] = y;
    }

    float getValue (int channel) const noexcept { return state[(size_t) channel]; }
    float getAttackCoefficient() const noexcept { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    int getNumChannels() const noexcept { return (int) state.size(); }

private:
    float coefficientFor (float ms) const noexcept;

    std::vector<float> state;
    float attackTime = 10.0f;
    float releaseTime = 100.0f;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float sampleRate = 12345.0f;
};
