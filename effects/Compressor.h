#pragma once

#include "MixableEffectBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// Feed-forward, per-sample ducker: the level of a key signal (or of the processed signal when
// no key is set) drives one gain reduction shared by all channels, which moves linearly in dB.
class Compressor : public ondrix::MixableEffectBase
{
public:
    // A reduction beyond this mutes anyway; holding it here bounds the release after any key.
    static constexpr float maxReductionDb = 100.0f;

    Compressor();
    ~Compressor() override = default;

    void setThreshold (float t) noexcept
    {
        threshold = t;
        kneeLower = t - kneeWidth * 0.5f;
        kneeUpper = t + kneeWidth * 0.5f;
    }

    void setRatio (float r) noexcept
    {
        ratio = r;
        slope = 1.0f - 1.0f / r;
    }

    void setAttack (float ms) noexcept
    {
        attackMs = ms;
        updateSteps();
    }

    void setRelease (float ms) noexcept
    {
        releaseMs = ms;
        updateSteps();
    }

    // The signal the detector listens to; null means the processed signal itself.
    void setKeyBuffer (const juce::AudioBuffer<float>* key) noexcept { keyBuffer = key; }

    float getThreshold() const noexcept { return threshold; }
    float getReductionDb() const noexcept { return reduction.empty() ? 0.0f : reduction[0]; }
    float getAttackStepDb() const noexcept { return attackStepDb; }
    float getReleaseStepDb() const noexcept { return releaseStepDb; }

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBufferDry (juce::AudioBuffer<float>&) override {}

private:
    void updateSteps() noexcept;
    float stepFor (float ms) const noexcept;
    static float levelDb (float peak) noexcept
    {
        return peak > 0.0f ? std::max (20.0f * std::log10 (peak), silenceDb) : silenceDb;
    }
    static float finiteMagnitude (float x) noexcept
    {
        const float m = std::abs (x);
        return std::isfinite (m) ? m : 0.0f;
    }
    float targetReduction (float level) const noexcept;
    float step (float s, float g) const noexcept;

    // The block is worked through in pieces of this many samples, with the key's peaks and the
    // gains held on the stack.
    static constexpr int chunkSize = 256;

    float threshold = 0.0f;
    float ratio = 4.0f;
    float kneeWidth = 0.0f;
    float kneeUpper = 0.0f;
    float kneeLower = 0.0f;
    float slope = 1.0f;
    const juce::AudioBuffer<float>* keyBuffer = nullptr;
    std::vector<float> reduction;
    float slewRangeDb = 20.0f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float attackStepDb = 0.0f;
    float releaseStepDb = 0.0f;
    float sampleRate = 12345.0f;
};
