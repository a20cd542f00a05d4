#pragma once

#include "../AllPass3Detuned.h"
#include "../FractionalDelay.h"
#include "../OnePoleFilter.h"
#include "EngineLimits.h"

namespace RuduzAvo::ReverbAlgo2
{
// One stage of the hall: two modulated all-passes, a plain delay and two damping one-poles.
class Stage
{
public:
    ReverbAlgo::AllPass3Detuned<1000> allPassA;
    ReverbAlgo::AllPass3Detuned<1000> allPassB;
    ReverbAlgo::FractionalDelay delayLine;
    ReverbAlgo::OnePoleFilter lowPass { ReverbAlgo::OnePoleFilter::Kind::lowPass, 20000.0 };
    ReverbAlgo::OnePoleFilter highPass { ReverbAlgo::OnePoleFilter::Kind::highPass, 20.0 };
    double baseAllPassAMs = 0.0;
    double baseAllPassBMs = 0.0;
    double baseDelayMs = 0.0;
    double scale = 1.0;
    double capacityScale = EngineLimits::maxSizeScale;

    Stage();

    // Base delays at scale 1 and the LFO phase offset of both all-passes; sizes the memories
    // for the largest scale at the next init and applies scale 1.
    void configure (double allPassAMs, double allPassBMs, double delayMs, double phaseOffset);

    // Sizes the memories for delays up to the given scale at the next init.
    void setCapacityScale (double h) noexcept;

    void init (double sampleRate);
    void setScale (double h) noexcept;
    double process (double x) noexcept;

    // The size glide over a run of samples: before sample k, when moved[k], the stage takes
    // setScale (scale[k]); lowest and highest bound those scales; everyStep when moved[k] holds
    // for every k. moved null: the scale rests.
    struct SizeGlide
    {
        const bool* moved = nullptr;
        const double* scale = nullptr;
        double lowest = 0.0, highest = 0.0;
        bool everyStep = false;
    };

    // Block processing of two stages side by side, in two halves. A stage's output depends on
    // its input only through its delay line, so while that delay is at least n samples
    // (lookAhead() >= n) its next n outputs are known before its next n inputs: readAheadPair()
    // gives them, takeInPair() then consumes the inputs (overwriting them). Together: process()
    // on each sample of each stage in turn. sines holds what the LFOs of a's allPassA and
    // allPassB, then b's, give over the n samples (AllPass3Detuned::lfoSines, LFOs advanced).
    int lookAhead() const noexcept { return delayLine.samplesBehind(); }
    static void readAheadPair (Stage& a, Stage& b, double* outA, double* outB, int n, const SizeGlide& glide) noexcept;
    static void takeInPair (Stage& a, Stage& b, double* xa, double* xb, int n, const SizeGlide& glide, const double* const sines[4]) noexcept;
    void clear() noexcept;
};
} // namespace RuduzAvo::ReverbAlgo2
