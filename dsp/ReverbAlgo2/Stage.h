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

    // Block processing in two halves. The stage's output depends on its input only through
    // its delay line, so while that delay is at least n samples (lookAhead() >= n) its next n
    // outputs are known before its next n inputs: readAhead() gives them, takeIn() then
    // consumes the inputs (overwriting them). Together: process() on each sample in turn.
    // While the size glides, moved[k] and scale[k] are the glide's steps (setScale (scale[k])
    // before sample k); moved null: the scale rests. sinesA and sinesB are what the
    // all-passes' LFOs give over the n samples (AllPass3Detuned::lfoSines, the LFOs advanced).
    int lookAhead() const noexcept { return delayLine.samplesBehind(); }
    void readAhead (double* out, int n, const bool* moved, const double* scales) noexcept;
    void takeIn (double* x, int n, const bool* moved, const double* scales, const double* sinesA, const double* sinesB) noexcept;
    void clear() noexcept;
};
} // namespace RuduzAvo::ReverbAlgo2
