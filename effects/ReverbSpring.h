#pragma once

#include "AllPassDampDetuned.h"
#include "CombDampLoHi.h"
#include "DispersionSection.h"
#include "ReverbAlgo2/Detune.h"
#include "ReverbApi.h"
#include "ReverbGlide.h"
#include "SpringInputFilter.h"

#include <array>

// The spring: band-limited input, a dispersive all-pass cascade, damped modulated all-passes
// and three parallel damped combs with detuning per side.
class ReverbSpring : public ReverbApi
{
public:
    static constexpr int numSections = 35;
    // Blocks are processed in chunks of at most this many samples.
    static constexpr int chunkSize = 256;

    bool dirty = true;
    std::array<RuduzAvo::ReverbAlgo::CombDampLoHi<1000>, 6> combs;
    std::array<RuduzAvo::ReverbAlgo2::Detune, 6> detunes;
    std::array<DispersionSection, numSections> leftSections;
    std::array<DispersionSection, numSections> rightSections;
    SpringInputFilter inputLowPass { 3, 3800.0, 0.5, 0.0 };
    SpringInputFilter inputHighPass { 4, 80.0, 0.5, 0.0 };
    std::array<RuduzAvo::ReverbAlgo::AllPassDampDetuned<10>, 4> allPasses;
    double sizeScale = 1.0;
    double decayTimeMs = 1000.0;
    RuduzAvo::Smoothing::ReverbGlide sizeSmoother { 100.0, 1.0, -1.0 };

    // Comb delays in ms at size scale 1: combs 0 to 2 on the left, 3 to 5 on the right.
    static constexpr std::array<double, 6> baseDelayMs { 35.7, 42.7, 48.3, 32.9, 41.3, 51.1 };

    ReverbSpring();

    void init (float sampleRate) override;
    void process (double& left, double& right) override { processBlock (&left, &right, 1); }
    // Runs each chunk of the block through each part in turn (input filters, dispersion,
    // all-passes, combs): no part feeds an earlier one, so this is the same as sample by sample,
    // to the bit.
    void processBlock (double* left, double* right, int numSamples) override;
    void setTime (float seconds) override;
    void setSize (float percent) override;
    void setDamp (float hertz) override;
    void setDetune (float percent) override;
    void clear() override;

    using Sections = std::array<DispersionSection, numSections>;

private:
    // The cascade over a chunk in place. Each section's recursion reaches back four samples, so
    // four samples at a time pass several sections in one sweep.
    static void disperse (Sections& sections, double* data, int numSamples) noexcept;

    // The combs and their detunes over a chunk: left and right become the combs' sum.
    void runCombs (double* left, double* right, int numSamples) noexcept;

    // While the size glides, each comb's read position, fraction and feedback per sample of
    // the chunk, as the per-sample refresh sets them.
    void glideCombs (int numSamples) noexcept;

    // Per comb: its output and then its detune's over a chunk; with the size gliding, the
    // read positions, fractions and feedbacks of glideCombs.
    std::array<std::array<double, chunkSize>, 6> combOut {};
    std::array<std::array<int, chunkSize>, 6> glideRead {};
    std::array<std::array<double, chunkSize>, 6> glideFraction {}, glideFeedback {};
    // The all-passes' inner read distances over a chunk.
    int swingDistance[4][chunkSize] {};
    double swingFraction[4][chunkSize] {};
    static_assert (chunkSize <= RuduzAvo::ReverbAlgo::AllPassDampDetuned<10>::piece);
};
