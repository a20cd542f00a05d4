#pragma once

#include "FloatCompare.h"
#include "MixableEffectBase.h"

#include <algorithm>
#include <array>
#include <initializer_list>

// One IIR section with fourteen response types (see updateCoefficients), itself an effect with
// a mix and a power switch. Holds filter state for two channels.
class BiquadFilter final : public ondrix::MixableEffectBase
{
public:
    enum Type
    {
        firstOrderLowPass = 0,
        secondOrderLowPass = 1,
        firstOrderHighPass = 2,
        secondOrderHighPass = 3,
        peaking = 4,
        bandAdded = 5,
        matchedPeaking = 6,
        matchedFirstOrderLowPass = 7,
        matchedSecondOrderLowPass = 8,
        bandPass = 9,
        bandPassBandwidth = 10,
        allPass = 11,
        lowShelf = 12,
        highShelf = 13
    };

    static constexpr int maxChannels = 2;

    BiquadFilter() = default;
    ~BiquadFilter() override = default;

    void setType (int newType)
    {
        type = newType;
        updateCoefficients();
    }

    void setFrequency (float f)
    {
        if (ondrix::approximatelyEqual ((double) f, frequency))
            return;
        frequency = std::min ((double) f, sampleRate * (double) 0.499f);
        updateCoefficients();
    }

    void setQ (double newQ)
    {
        if (ondrix::approximatelyEqual (newQ, q))
            return;
        q = newQ;
        updateCoefficients();
    }

    void setGainDb (float newGainDb)
    {
        if (ondrix::approximatelyEqual ((double) newGainDb, gainDb))
            return;
        gainDb = newGainDb;
        updateCoefficients();
    }

    void updateCoefficients();

    int getType() const noexcept { return type; }
    double getFrequency() const noexcept { return frequency; }
    double getQ() const noexcept { return q; }
    double getGainDb() const noexcept { return gainDb; }

    // One sample through the filter and its mix, as process (sample, channel) does it; the
    // common case of a settled full mix runs inline.
    float processSampleInline (float sample, int channel) noexcept
    {
        if (channel >= 0 && channel < maxChannels && (size_t) channel < mixSmoothers.size())
        {
            const auto& s = mixSmoothers[(size_t) channel];
            if (! s.isSmoothing() && s.getCurrentValue() == 0.0f)
                return filterSample (sample, channel);
        }
        return process (sample, channel);
    }

    // processSampleInline over a block of one or two channels: the settled full-mix case a
    // block at a time, anything else sample by sample.
    void processInline (float* const* data, int numChannels, int numSamples) noexcept;

    // Filters in series over one block, each exactly as its own block driver runs it. A filter
    // that is fully dry passes the block as it is; up to four neighbouring fully wet filters
    // (dry ones between them do not count) share one pass over the samples, so their recursions
    // overlap.
    static void processSeries (BiquadFilter* const* filters, int count, float* const* data, int numChannels, int numSamples);
    static void processSeries (std::initializer_list<BiquadFilter*> filters, juce::AudioBuffer<float>& buffer)
    {
        processSeries (filters.begin(), (int) filters.size(), buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

    // Coefficients with a0 normalised to 1, in the order b0, b1, b2, a1, a2.
    std::array<double, 5> getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

protected:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    float processSample (float sample, int channel) override;
    float processSampleDry (float sample, int) override { return sample; }

private:
    float filterSample (float sample, int channel) noexcept
    {
        auto& xh = inputHistory[channel];
        auto& yh = outputHistory[channel];
        const double x = sample;
        double y = b0 * x + b1 * xh[0] + b2 * xh[1] - a1 * yh[0] - a2 * yh[1];

        if (type == bandAdded)
            y = (float) y;

        xh[1] = xh[0];
        xh[0] = x;
        yh[1] = yh[0];
        yh[0] = y;

        if (type == bandAdded)
            return (float) (x + wetFactor * y);
        return (float) y;
    }

    // Most sections that one pass of a series runs together.
    static constexpr int maxFused = 4;
    bool settledWet (int numChannels) const noexcept;
    void filterBlock (float* const* data, int numChannels, int numSamples) noexcept;
    template <bool bandAddedType>
    void filterMono (float* data, int numSamples) noexcept;
    static void filterStereo (BiquadFilter* const* filters, int count, float* left, float* right, int numSamples) noexcept;

    int type = 0;
    double frequency = 20.0;
    double sampleRate = 44100.0; // the filter's own copy, used before preparation
    double q = 0.707;
    double gainDb = 0.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double wetFactor = 1.0;
    double inputHistory[maxChannels][2] {};
    double outputHistory[maxChannels][2] {};
};
