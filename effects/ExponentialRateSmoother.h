#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

#include <emmintrin.h>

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

    // process over a block of channels 0 and 1 at once, each in a lane of its own: the same
    // steps as two calls of the one-channel block. out0 and out1 may be the inputs.
    void processPair (const float* x0, const float* x1, float* out0, float* out1, int numSamples) noexcept
    {
        __m128 y = _mm_unpacklo_ps (_mm_set_ss (state[0]), _mm_set_ss (state[1]));
        const __m128 attack = _mm_set1_ps (attackCoefficient);
        const __m128 release = _mm_set1_ps (releaseCoefficient);
        for (int i = 0; i < numSamples; ++i)
        {
            const __m128 x = _mm_unpacklo_ps (_mm_set_ss (x0[i]), _mm_set_ss (x1[i]));
            const __m128 rising = _mm_cmpgt_ps (x, y);
            const __m128 coefficient = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, release));
            y = _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (x, y), coefficient));
            _mm_store_ss (out0 + i, y);
            _mm_store_ss (out1 + i, _mm_shuffle_ps (y, y, 1));
        }
        _mm_store_ss (&state[0], y);
        _mm_store_ss (&state[1], _mm_shuffle_ps (y, y, 1));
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
