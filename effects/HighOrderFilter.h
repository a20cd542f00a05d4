#pragma once

#include "BiquadFilter.h"

#include <array>

// A Butterworth-style cascade of up to six sections: low-pass, high-pass or peaking, order
// 0 to 12. Only the first section carries the resonance; unused sections fade to dry.
class HighOrderFilter : public ondrix::MixableEffectBase
{
public:
    enum Kind
    {
        lowPass = 0,
        highPass = 1,
        peak = 2
    };

    static constexpr int maxStages = 6;

    HighOrderFilter() = default;
    ~HighOrderFilter() override = default;

    void setKind (int newKind)
    {
        if (newKind != kind)
        {
            kind = newKind;
            updateFilters();
        }
    }

    void setOrder (int newOrder)
    {
        if (newOrder != order)
        {
            order = newOrder;
            updateFilters();
        }
    }

    void setFrequency (double newFrequency)
    {
        if (newFrequency != frequency)
        {
            frequency = newFrequency;
            updateFilters();
        }
    }

    void setQ (double newQ)
    {
        if (newQ != q)
        {
            q = newQ;
            updateFilters();
        }
    }

    void setGainDb (double newGainDb)
    {
        if (newGainDb != gainDb)
        {
            gainDb = newGainDb;
            updateFilters();
        }
    }

    void updateFilters();

    int getKind() const noexcept { return kind; }
    int getOrder() const noexcept { return order; }
    double getFrequency() const noexcept { return frequency; }
    const BiquadFilter& getStage (int index) const { return stages[(size_t) index]; }

    // first, then second, over one block, each as its own block driver runs it; when both are
    // fully wet their sections run as one series (BiquadFilter::processSeries).
    static void processSeries (HighOrderFilter& first, HighOrderFilter& second, juce::AudioBuffer<float>& buffer);

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    float processSample (float sample, int channel) override;

private:
    int kind = highPass;
    double frequency = 1000.0;
    double q = 0.7071;
    double gainDb = 0.0;
    int order = 1;
    std::array<BiquadFilter, maxStages> stages;
};
