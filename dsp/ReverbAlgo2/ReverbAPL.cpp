/*
 * Runs a stereo reverb built from eight recirculating stages, four per side, whose loop gain
 * follows the decay length and the room size. The path changes sides before stages 0 and 2, which
 * makes two separate rings: left 0, left 1, right 2, right 3, and its mirror image. Blocks are cut
 * into runs shorter than the stage delays, so a run's outputs can be read before its inputs exist;
 * where a delay is too short for that, samples go through one at a time. Both ways carry on from
 * the same smoothers, loop gain and crossFeedback, so they can alternate within one block.
 */
#include "ReverbAPL.h"

#include "EngineLimits.h"
#include "../FastExp.h"

#include <algorithm>
#include <cmath>

namespace RuduzAvo::ReverbAlgo2
{
ReverbAPL::ReverbAPL()
{
    setDampLo (20.0);
}

void ReverbAPL::init (double sampleRate)
{
    for (size_t i = 0; i < 4; ++i)
    {
        leftStages[i].init (sampleRate);
        rightStages[i].init (sampleRate);
    }
    sizePercentSmoother.init (sampleRate);
    sizeFractionSmoother.init (sampleRate);
    lengthSmoother.init (sampleRate);
    // Makes the next run step the smoothers at least once instead of holding a loopGain that
    // settled before this call.
    glidesSettled = false;
}

// Gain applied at each stage input, four times per trip round a ring. At sizeFraction 0.5 the
// delay term is 25^0.5 x 40 = 200 ms; with a length of 2 s that is a tenth of the decay time, so
// the gain is 0.001^0.1, about 0.50. A length of zero returns 0 before the division, which stops
// the recirculation.
double ReverbAPL::loopGainFor (double lengthSeconds, double sizeFraction)
{
    const double lengthMs = lengthSeconds * 1000.0;
    if (lengthMs == 0.0)
        return 0.0;
    // 0.001^(25^f x 40 / length) by exp, the same to rounding: it runs every sample of a glide.
    return fastExp (EngineLimits::lnThousandth * (fastExp (EngineLimits::lnTwentyFive * sizeFraction) * 0.2 * 200.0 / lengthMs));
}

// Same curve as EngineLimits::sizeScale, but through fastExp because it runs during glides.
// scalesFor must keep to the same arithmetic, since it hands its leftover values to this method.
double ReverbAPL::scaleFor (double percent)
{
    return 0.2 * fastExp (EngineLimits::lnTwentyFive * (percent / 100.0));
}

// Advances the glides by one sample and updates loopGain. The scale argument is written only when
// the size moved, which is what the return value reports; otherwise the caller's value stays as it
// was.
bool ReverbAPL::stepGlides (double& scale)
{
    const double fraction = roomSize / 100.0;
    bool gainMoved = true;
    // The order of these branches matters: while the size fraction moves, the length smoother is
    // not stepped and the gain uses the target length. stepGlidesOverRun repeats the same order,
    // so a change here has to be made there too, or the two paths give different gains.
    if (sizeFractionSmoother.step (fraction))
        loopGain = loopGainFor (length, sizeFractionSmoother.getCurrent());
    else if (lengthSmoother.step (length))
        loopGain = loopGainFor (lengthSmoother.getCurrent(), fraction);
    else
        gainMoved = false;

    const bool sizeMoved = sizePercentSmoother.step (roomSize);
    if (sizeMoved)
        scale = scaleFor (sizePercentSmoother.getCurrent());

    // Rest means a whole step in which neither the gain nor the size moved. The targets are stored
    // with it so that glidesAtRest can notice a later change.
    glidesSettled = ! gainMoved && ! sizeMoved;
    settledRoomSize = roomSize;
    settledLength = length;
    return sizeMoved;
}

namespace
{
// loopGainFor() of count lengths (seconds) and size fractions, and scaleFor() of count size
// percents, eight at a time with their exps side by side: lane by lane the same arithmetic.
void loopGainsFor (const double* lengthSeconds, const double* fraction, double* gains, int count) noexcept
{
    int i = 0;
#if RUDUZAVO_FAST_EXP_SSE2
    constexpr size_t lanes = 4;
    // Each round takes four registers of two doubles. With a count of 20, two rounds cover 16
    // values and the scalar loop below finishes the last four.
    for (; i + 2 * (int) lanes <= count; i += 2 * (int) lanes)
    {
        __m128d lengthMs[lanes], x[lanes];
        for (size_t j = 0; j < lanes; ++j)
        {
            lengthMs[j] = _mm_mul_pd (_mm_loadu_pd (lengthSeconds + i + 2 * j), _mm_set1_pd (1000.0));
            x[j] = _mm_mul_pd (_mm_set1_pd (EngineLimits::lnTwentyFive), _mm_loadu_pd (fraction + i + 2 * j));
        }
        expPairs (x);
        for (size_t j = 0; j < lanes; ++j)
            x[j] = _mm_mul_pd (_mm_set1_pd (EngineLimits::lnThousandth), _mm_div_pd (_mm_mul_pd (_mm_mul_pd (x[j], _mm_set1_pd (0.2)), _mm_set1_pd (200.0)), lengthMs[j]));
        expPairs (x);
        // Lanes with a zero length divided by zero above; the mask forces their gain to 0,
        // matching the early return in loopGainFor.
        for (size_t j = 0; j < lanes; ++j)
            _mm_storeu_pd (gains + i + 2 * j, _mm_andnot_pd (_mm_cmpeq_pd (lengthMs[j], _mm_setzero_pd()), x[j]));
    }
#endif
    for (; i < count; ++i)
        gains[i] = ReverbAPL::loopGainFor (lengthSeconds[i], fraction[i]);
}

void scalesFor (const double* percent, double* scales, int count) noexcept
{
    int i = 0;
#if RUDUZAVO_FAST_EXP_SSE2
    constexpr size_t lanes = 4;
    for (; i + 2 * (int) lanes <= count; i += 2 * (int) lanes)
    {
        __m128d x[lanes];
        for (size_t j = 0; j < lanes; ++j)
            x[j] = _mm_mul_pd (_mm_set1_pd (EngineLimits::lnTwentyFive), _mm_div_pd (_mm_loadu_pd (percent + i + 2 * j), _mm_set1_pd (100.0)));
        expPairs (x);
        for (size_t j = 0; j < lanes; ++j)
            _mm_storeu_pd (scales + i + 2 * j, _mm_mul_pd (_mm_set1_pd (0.2), x[j]));
    }
#endif
    for (; i < count; ++i)
        scales[i] = ReverbAPL::scaleFor (percent[i]);
}
} // namespace

// Steps the glides for n samples, then computes the exponentials together. It fills runGain for
// every sample, and runScale just where runMoved is true. The result is the number of samples at
// which the size moved; when it is 0, lowest and highest are left untouched. n must be from 1 to
// maxRun, as the arrays hold maxRun entries and the last gain is read at n - 1.
int ReverbAPL::stepGlidesOverRun (int n, double& lowest, double& highest) noexcept
{
    // The steps as in stepGlides(), noting what each moved, with the glides in locals: the
    // targets hold over the run.
    const double fraction = roomSize / 100.0;
    const double size = roomSize, seconds = length;
    auto sizeFraction = sizeFractionSmoother.startSteps();
    auto lengthSteps = lengthSmoother.startSteps();
    auto sizePercent = sizePercentSmoother.startSteps();
    int gains = 0, scales = 0;
    bool gainMoved = false, sizeMoved = false;
    for (int k = 0; k < n; ++k)
    {
        gainMoved = true;
        if (sizeFraction.step (fraction))
        {
            gainLength[(size_t) gains] = seconds;
            gainFraction[(size_t) gains] = sizeFraction.current;
        }
        else if (lengthSteps.step (seconds))
        {
            gainLength[(size_t) gains] = lengthSteps.current;
            gainFraction[(size_t) gains] = fraction;
        }
        else
            gainMoved = false;
        // The index is stored at every sample but the count advances only on a move, so an entry
        // without a move is overwritten by the next one. If the gain moves at samples 0, 1 and 4,
        // gainAt begins 0, 1, 4 and gains is 3. The scale entries below are packed the same way.
        gainAt[(size_t) gains] = k;
        gains += gainMoved ? 1 : 0;

        sizeMoved = sizePercent.step (size);
        runMoved[(size_t) k] = sizeMoved;
        scalePercent[(size_t) scales] = sizePercent.current;
        scaleAt[(size_t) scales] = k;
        scales += sizeMoved ? 1 : 0;
    }
    sizeFractionSmoother.finish (sizeFraction);
    lengthSmoother.finish (lengthSteps);
    sizePercentSmoother.finish (sizePercent);
    // Both flags still hold the result of the last sample, so a glide that ends partway through
    // the run counts as settled here.
    glidesSettled = ! gainMoved && ! sizeMoved;
    settledRoomSize = roomSize;
    settledLength = length;

    // A new gain holds until the next; while the gain moves at every sample (the usual glide)
    // the gains go straight to the run's.
    if (gains == n)
    {
        // With a move at every sample, entry k belongs to sample k, so no spreading is needed.
        // loopGain must still take the last value, because the next run or single sample continues
        // from it.
        loopGainsFor (gainLength.data(), gainFraction.data(), runGain.data(), n);
        loopGain = runGain[(size_t) n - 1];
    }
    else
    {
        double newGains[maxRun];
        loopGainsFor (gainLength.data(), gainFraction.data(), newGains, gains);
        for (int k = 0, next = 0; k < n; ++k)
        {
            // Samples before the first move keep the loopGain left by the previous run, and each
            // new gain replaces it from its own sample on.
            if (next < gains && gainAt[(size_t) next] == k)
                loopGain = newGains[next++];
            runGain[(size_t) k] = loopGain;
        }
    }

    if (scales == 0)
        return 0;
    double newScales[maxRun];
    double* const h = scales == n ? runScale.data() : newScales;
    scalesFor (scalePercent.data(), h, scales);
    // Packed scales are spread back to the samples at which they occurred. The entries in between
    // are not refreshed, so runScale has to be read together with runMoved.
    if (h == newScales)
        for (int j = 0; j < scales; ++j)
            runScale[(size_t) scaleAt[(size_t) j]] = h[j];
    double low = h[0], high = h[0];
    for (int j = 1; j < scales; ++j)
    {
        low = std::min (low, h[j]);
        high = std::max (high, h[j]);
    }
    lowest = low;
    highest = high;
    return scales;
}

bool ReverbAPL::glidesAtRest() const noexcept
{
    // The targets are compared as well as the flag, because roomSize can change without
    // glidesSettled being cleared, as setRoomSizeLimit does.
    return glidesSettled && roomSize == settledRoomSize && length == settledLength;
}

// Single-sample path, and the reference for the crossing order that processRun follows. Stages 1
// to 3 take outputs computed earlier in this same sample, so the loop must run in ascending order;
// stage 0 takes the stage 3 outputs of the previous sample.
void ReverbAPL::process (double& left, double& right)
{
    double h = 1.0;
    if (stepGlides (h))
        forEachStage ([h] (Stage& s) { s.setScale (h); });

    std::array<double, 4> outL {}, outR {};
    double sumL = 0.0, sumR = 0.0;
    for (size_t i = 0; i < 4; ++i)
    {
        // A disabled input cuts off just the dry signal: the stage still receives the feedback and
        // passes it on, so the ring stays closed.
        const double inL = inputEnabled[i] ? left : 0.0;
        const double inR = inputEnabled[i] ? right : 0.0;
        double pL, pR;
        if (i == 0)
        {
            pL = crossFeedback[1];
            pR = crossFeedback[0];
        }
        else if (i == 2)
        {
            pL = outR[1];
            pR = outL[1];
        }
        else
        {
            pL = outL[i - 1];
            pR = outR[i - 1];
        }
        outL[i] = leftStages[i].process (inL + loopGain * pL);
        outR[i] = rightStages[i].process (inR + loopGain * pR);
        if (outputEnabled[i])
        {
            sumL += outL[i];
            sumR += outR[i];
        }
    }
    crossFeedback = { outL[3], outR[3] };
    // Written after the loop because all four stages read left and right as their input.
    left = 0.5 * sumL;
    right = 0.5 * sumR;
}

void ReverbAPL::processBlock (double* left, double* right, int numSamples) noexcept
{
    int done = 0;
    while (done < numSamples)
    {
        const int run = runLength (numSamples - done);
        if (run < 1)
        {
            // A stage delay under one sample: its output needs this sample's input.
            process (left[done], right[done]);
            ++done;
            continue;
        }
        processRun (left + done, right + done, run);
        done += run;
    }
}

// Longest stretch whose stage outputs do not depend on inputs from the same stretch. A result
// below 1 sends processBlock to the single-sample path.
int ReverbAPL::runLength (int remaining) const noexcept
{
    int run = std::min (remaining, maxRun);
    // While the size glides the delays move between the glide's value and its target; the
    // run stays shorter than the shortest delay at the smaller of them (less one sample for
    // rounding).
    const bool resting = glidesAtRest();
    // At rest the scale is not needed, as lookAhead alone then sets the limit.
    const double lowScale = resting ? 0.0 : EngineLimits::sizeScale (std::min (sizePercentSmoother.getCurrent(), roomSize));
    for (const auto* bank : { &leftStages, &rightStages })
        for (const Stage& s : *bank)
        {
            run = std::min (run, s.lookAhead());
            if (! resting)
            {
                const double shortest = s.baseDelayMs * lowScale * 0.001 * s.delayLine.sampleRate;
                // A base delay of 10 ms at scale 0.2 and 48 kHz is 96 samples, which allows a run
                // of 95 if maxRun is no smaller. Comparing before the cast keeps long delays from
                // being converted to int; a delay under one sample gives -1.
                run = std::min (run, shortest < (double) maxRun ? (int) shortest - 1 : maxRun);
            }
        }
    return run;
}

// The order is fixed: gains and scales, then all stage outputs, then the inputs made from them,
// then the LFO sines, and last the writing of the inputs into the stages. It relies on n coming
// from runLength; a longer run would need outputs that depend on inputs not yet written.
void ReverbAPL::processRun (double* left, double* right, int n) noexcept
{
    Stage::SizeGlide glide;
    if (glidesAtRest())
    {
        std::fill_n (runGain.begin(), n, loopGain);
    }
    else
    {
        double lowest = 0.0, highest = 0.0;
        // Without a size move the glide keeps its default state, and the same glide goes to both
        // the reading and the writing of the stages.
        if (const int moves = stepGlidesOverRun (n, lowest, highest); moves > 0)
            glide = { runMoved.data(), runScale.data(), lowest, highest, moves == n };
    }

    for (size_t i = 0; i < 4; ++i)
        Stage::readAheadPair (leftStages[i], rightStages[i], runOutput[i].data(), runOutput[4 + i].data(), n, glide);

    // The stages' inputs from the outputs, in the crossing order of process().
#if RUDUZAVO_HAS_SSE2
    // Left and right side by side: stage pair i's output (left i, right i), the crossing
    // pairs swapped. A disabled output adds +0, which leaves the sums as they are: they start
    // at +0 and so never reach -0.
    const auto mask = [] (bool on) { return _mm_castsi128_pd (_mm_set1_epi32 (on ? -1 : 0)); };
    const __m128d takes[4] = { mask (inputEnabled[0]), mask (inputEnabled[1]), mask (inputEnabled[2]), mask (inputEnabled[3]) };
    const __m128d gives[4] = { mask (outputEnabled[0]), mask (outputEnabled[1]), mask (outputEnabled[2]), mask (outputEnabled[3]) };
    const auto swapped = [] (__m128d v) { return _mm_shuffle_pd (v, v, 1); };
    const __m128d half = _mm_set1_pd (0.5);
    // Holds the stage 3 outputs of the sample before, left in the low lane and right in the high
    // lane; it starts from the previous run's end and is stored back after the loop.
    __m128d last3 = _mm_setr_pd (crossFeedback[0], crossFeedback[1]);
    for (int k = 0; k < n; ++k)
    {
        const __m128d g = _mm_set1_pd (runGain[(size_t) k]);
        const __m128d in = _mm_setr_pd (left[k], right[k]);
        __m128d outs[4];
        for (size_t i = 0; i < 4; ++i)
            outs[i] = _mm_setr_pd (runOutput[i][(size_t) k], runOutput[4 + i][(size_t) k]);
        const __m128d fed[4] = { swapped (last3), outs[0], swapped (outs[1]), outs[2] };
        __m128d sum = _mm_setzero_pd();
        for (size_t i = 0; i < 4; ++i)
        {
            storeLanes (_mm_add_pd (_mm_and_pd (in, takes[i]), _mm_mul_pd (g, fed[i])), runInput[i][(size_t) k], runInput[4 + i][(size_t) k]);
            sum = _mm_add_pd (sum, _mm_and_pd (outs[i], gives[i]));
        }
        last3 = outs[3];
        storeLanes (_mm_mul_pd (half, sum), left[k], right[k]);
    }
    storeLanes (last3, crossFeedback[0], crossFeedback[1]);
#else
    const double *oL0 = runOutput[0].data(), *oL1 = runOutput[1].data(), *oL2 = runOutput[2].data(), *oL3 = runOutput[3].data();
    const double *oR0 = runOutput[4].data(), *oR1 = runOutput[5].data(), *oR2 = runOutput[6].data(), *oR3 = runOutput[7].data();
    double *iL0 = runInput[0].data(), *iL1 = runInput[1].data(), *iL2 = runInput[2].data(), *iL3 = runInput[3].data();
    double *iR0 = runInput[4].data(), *iR1 = runInput[5].data(), *iR2 = runInput[6].data(), *iR3 = runInput[7].data();
    const bool in0 = inputEnabled[0], in1 = inputEnabled[1], in2 = inputEnabled[2], in3 = inputEnabled[3];
    const std::array<bool, 4> summed = outputEnabled;
    double lastL3 = crossFeedback[0], lastR3 = crossFeedback[1];
    for (int k = 0; k < n; ++k)
    {
        const double g = runGain[(size_t) k];
        const double l = left[k], r = right[k];
        iL0[k] = (in0 ? l : 0.0) + g * lastR3;
        iR0[k] = (in0 ? r : 0.0) + g * lastL3;
        iL1[k] = (in1 ? l : 0.0) + g * oL0[k];
        iR1[k] = (in1 ? r : 0.0) + g * oR0[k];
        iL2[k] = (in2 ? l : 0.0) + g * oR1[k];
        iR2[k] = (in2 ? r : 0.0) + g * oL1[k];
        iL3[k] = (in3 ? l : 0.0) + g * oL2[k];
        iR3[k] = (in3 ? r : 0.0) + g * oR2[k];
        double sumL = 0.0, sumR = 0.0;
        for (size_t i = 0; i < 4; ++i)
            if (summed[i])
            {
                sumL += runOutput[i][(size_t) k];
                sumR += runOutput[4 + i][(size_t) k];
            }
        lastL3 = oL3[k];
        lastR3 = oR3[k];
        left[k] = 0.5 * sumL;
        right[k] = 0.5 * sumR;
    }
    crossFeedback = { lastL3, lastR3 };
#endif

    // Stage pair i's four all-passes share their LFO offset and usually their whole LFO
    // state; those alike take the sines of the first. The first ones of two stage pairs
    // compute theirs in one loop, so that their recursions overlap.
    using AllPass = ReverbAlgo::AllPass3Detuned<1000>;
    const auto passesOf = [this] (size_t i) {
        return std::array<AllPass*, 4> { &leftStages[i].allPassA, &leftStages[i].allPassB, &rightStages[i].allPassA, &rightStages[i].allPassB };
    };
    // The comparison has to be finished before any sines are computed, since that moves the first
    // all-pass's LFO on and the others would no longer match it.
    bool alike[4][4];
    for (size_t i = 0; i < 4; ++i)
    {
        const auto passes = passesOf (i);
        for (size_t a = 0; a < 4; ++a)
            alike[i][a] = a == 0 || passes[a]->sameLfoAs (*passes[0]);
    }
    for (size_t i = 0; i < 4; i += 2)
        AllPass::lfoSinesPair (*passesOf (i)[0], *passesOf (i + 1)[0], runSines[4 * i].data(), runSines[4 * (i + 1)].data(), n);
    const double* sines[16];
    for (size_t i = 0; i < 4; ++i)
    {
        const auto passes = passesOf (i);
        for (size_t a = 0; a < 4; ++a)
        {
            // An all-pass that shares the sines still needs its LFO state moved past the run, so
            // it copies the first one's state after that has advanced.
            if (a > 0 && alike[i][a])
                passes[a]->copyLfoFrom (*passes[0]);
            else if (a > 0)
                passes[a]->lfoSines (runSines[4 * i + a].data(), n);
            // For stage pair 2 and all-pass 3 this is slot 8 when alike and slot 11 when not.
            sines[4 * i + a] = runSines[alike[i][a] ? 4 * i : 4 * i + a].data();
        }
    }

    for (size_t i = 0; i < 4; ++i)
        Stage::takeInPair (leftStages[i], rightStages[i], runInput[i].data(), runInput[4 + i].data(), n, glide, sines + 4 * i);
}

// roomSize is lowered to the new limit so that the glide target does not exceed the scale given to
// the stages. The change is then followed as a normal glide.
void ReverbAPL::setRoomSizeLimit (double percent)
{
    roomSizeLimit = EngineLimits::clampRoomSize (percent);
    const double h = EngineLimits::sizeScale (roomSizeLimit);
    forEachStage ([h] (Stage& s) { s.setCapacityScale (h); });
    roomSize = std::min (roomSize, roomSizeLimit);
}

void ReverbAPL::setDampHi (double hertz)
{
    forEachStage ([hertz] (Stage& s) { s.lowPass.setFrequency (hertz); });
}

void ReverbAPL::setDampLo (double hertz)
{
    forEachStage ([hertz] (Stage& s) { s.highPass.setFrequency (hertz); });
}

void ReverbAPL::setDetuneDepth (double ms)
{
    const double depth = EngineLimits::clampDetuneDepth (ms);
    forEachStage ([depth] (Stage& s) { s.allPassA.depthMs = s.allPassB.depthMs = depth; });
}

// One speed for every all-pass helps their LFO states stay equal, which is what lets processRun
// reuse one set of sines for a stage pair.
void ReverbAPL::setDetuneSpeed (double hertz)
{
    forEachStage ([hertz] (Stage& s) {
        s.allPassA.lfo.setFrequency (hertz);
        s.allPassB.lfo.setFrequency (hertz);
    });
}

void ReverbAPL::clearTail() noexcept
{
    forEachStage ([] (Stage& s) { s.clear(); });
    // Without this the last stage 3 outputs would enter stage 0 again at the next sample. The
    // glides and loopGain are left as they are.
    crossFeedback = { 0.0, 0.0 };
}
} // namespace RuduzAvo::ReverbAlgo2
