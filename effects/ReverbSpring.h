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
    // Runs the block through each part in turn (input filters, dispersion, all-passes, combs):
    // no part feeds an earlier one, so this is the same as sample by sample.
    void processBlock (double* left, double* right, int numSamples) override;
    void setTime (float seconds) override;
    void setSize (float percent) override;
    void setDamp (float hertz) override;
    void setDetune (float percent) override;
    void clear() override;

private:
    using Sections = std::array<DispersionSection, numSections>;
    static constexpr int chunkSize = 256;

    // The cascade over a chunk of at most chunkSize samples, section by section: each
    // section's recursion reaches back four samples, so four samples are independent.
    void disperse (Sections& sections, double* data, int numSamples) noexcept;

    // Each section's input and output, with its four samples of history in front.
    std::array<double, chunkSize + 4> stageA {}, stageB {};
};
