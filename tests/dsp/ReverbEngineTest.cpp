/*
 * Drives the complete hall and plate engines with clicks and silence and checks their gains,
 * delays and outputs. Setters aim at targets that are approached while sound is processed, so most
 * tests configure, init, set, let the engine settle on silence and then look at its state or at
 * the answer to a click. One test checks the shared gain formulas on their own, against plain
 * powers.
 */
#include "ReverbAlgo2/ReverbAPL.h"
#include "ReverbAlgo2/ReverbFDN8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using RuduzAvo::ReverbAlgo2::ReverbAPL;
using RuduzAvo::ReverbAlgo2::ReverbFDN8;

namespace
{
// Runs silence through the engine so that glides finish and earlier sound fades; values read
// straight after a setter could still be on their way.
template <typename Engine>
void settle (Engine& e, int samples)
{
    for (int i = 0; i < samples; ++i)
    {
        double l = 0.0, r = 0.0;
        e.process (l, r);
    }
}

// Puts one stereo click at sample 0 and records both outputs. Sound left in the engine from before
// is recorded too, and the new tail stays in it for the next call.
template <typename Engine>
std::pair<std::vector<double>, std::vector<double>> respond (Engine& e, int samples, double inL, double inR)
{
    std::vector<double> left ((size_t) samples), right ((size_t) samples);
    for (int i = 0; i < samples; ++i)
    {
        double l = i == 0 ? inL : 0.0, r = i == 0 ? inR : 0.0;
        e.process (l, r);
        left[(size_t) i] = l;
        right[(size_t) i] = r;
    }
    return { left, right };
}

// The hall with the stage table of the hall algorithm.
void configureHall (ReverbAPL& hall)
{
    const double table[8][3] = { { 13.3, 23.1, 49.7 }, { 15.1, 21.9, 51.3 }, { 17.7, 31.3, 53.3 }, { 19.9, 29.1, 57.3 },
                                 { 21.9, 33.1, 63.3 }, { 23.7, 31.7, 67.3 }, { 27.1, 37.3, 71.3 }, { 29.9, 33.7, 73.7 } };
    for (size_t i = 0; i < 4; ++i)
    {
        const double offset = 0.25 * (double) i * 6.28318530718;
        // Even table rows go left and odd rows right, so row 7 sets rightStages[3]. The phase
        // offset moves on by a quarter turn per stage.
        hall.leftStages[i].configure (table[2 * i][0], table[2 * i][1], table[2 * i][2], offset);
        hall.rightStages[i].configure (table[2 * i + 1][0], table[2 * i + 1][1], table[2 * i + 1][2], offset);
    }
}

double energy (const std::vector<double>& x)
{
    double e = 0.0;
    for (double v : x)
        e += v * v;
    return e;
}
} // namespace

TEST (ReverbHallEngine, LoopGainFollowsLengthAndSize)
{
    struct Case
    {
        double seconds, fraction, gain;
    };
    // The gain is 0.001^(200 * 0.2 * 25^fraction / length in ms). For 5 s and 0.25 the exponent is
    // 89.44 / 5000 = 0.01789, which gives 0.88376; zero seconds gives exactly 0.
    const Case cases[] = { { 5.0, 0.25, 0.88376 }, { 5.0, 0.5, 0.75858 }, { 25.0, 0.5, 0.94624 }, { 0.1, 0.0, 0.06310 }, { 0.0, 0.5, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (ReverbAPL::loopGainFor (c.seconds, c.fraction), c.gain, 5e-5) << c.seconds << " s, " << c.fraction;

    ReverbAPL hall;
    configureHall (hall);
    hall.init (48000.0);
    hall.setLength (5.0);
    hall.setRoomSize (25.0);
    settle (hall, 48000);
    // The same gain as in the first case, this time reached through the setters and the glide.
    EXPECT_NEAR (hall.loopGain, 0.88376, 5e-5);
    EXPECT_NEAR (hall.leftStages[0].scale, 0.44721, 5e-5);
    EXPECT_NEAR (hall.rightStages[3].delayLine.delayMs, 73.7 * 0.44721, 1e-3);
}

TEST (ReverbHallEngine, ZeroLengthGivesABurstWithoutTail)
{
    ReverbAPL hall;
    configureHall (hall);
    hall.init (48000.0);
    hall.setLength (0.0);
    settle (hall, 48000);
    EXPECT_EQ (hall.loopGain, 0.0);
    auto burst = respond (hall, 48000, 1.0, 1.0).first;
    hall.setLength (5.0);
    // Two seconds of silence let the loop gain rise to its new value and the first burst die away.
    settle (hall, 96000);
    auto tail = respond (hall, 48000, 1.0, 1.0).first;
    // Past 0.5 s only the all-passes' own ringing (-3 dB per pass) is left of the burst.
    const auto lateShare = [] (const std::vector<double>& x) {
        // Compares the energy after the first half second with the whole, so the result does not
        // depend on the level of either response.
        return energy (std::vector<double> (x.begin() + 24000, x.end())) / energy (x);
    };
    EXPECT_LT (lateShare (burst), 1e-3);
    EXPECT_GT (lateShare (tail), 0.03);
}

TEST (ReverbHallEngine, InputAndOutputSwitches)
{
    ReverbAPL hall;
    configureHall (hall);
    hall.init (48000.0);
    hall.setLength (2.0);
    hall.outputEnabled = { false, false, false, false };
    auto silent = respond (hall, 4800, 1.0, 1.0);
    EXPECT_EQ (energy (silent.first) + energy (silent.second), 0.0);

    hall.outputEnabled = { true, true, true, true };
    hall.inputEnabled = { false, false, false, false };
    // The first click went into the engine although the outputs were off; left there, it could
    // sound now and spoil the check for silence.
    hall.clearTail();
    auto deaf = respond (hall, 4800, 1.0, 1.0);
    EXPECT_EQ (energy (deaf.first) + energy (deaf.second), 0.0);
}

TEST (ReverbHallEngine, MonoInputGivesTwoDifferentOutputs)
{
    ReverbAPL hall;
    configureHall (hall);
    hall.init (48000.0);
    hall.setLength (2.0);
    auto [l, r] = respond (hall, 24000, 1.0, 1.0);
    double diff = 0.0;
    // Both sides get the same click, so any difference comes from their stage settings. Its energy
    // must exceed a tenth of the left side's.
    for (size_t i = 0; i < l.size(); ++i)
        diff += (l[i] - r[i]) * (l[i] - r[i]);
    EXPECT_GT (diff, 0.1 * energy (l));
}

// The size scale and the loop gains are evaluated by exp of a stored logarithm rather than by a
// power, every sample of a glide: against the powers they differ by rounding only, a few units
// in the last place of a double.
TEST (ReverbEngines, GlideGainsByExpMatchThePowers)
{
    double largest = 0.0;
    // Keeps the largest relative error and leaves out a zero power, which would divide by zero.
    auto compare = [&largest] (double fast, double power) {
        if (power != 0.0)
            largest = std::max (largest, std::abs (fast / power - 1.0));
    };
    // Sweeps the size from 0 to 100 % in steps of 0.1, a scale from 0.2 to 5.
    for (int i = 0; i <= 1000; ++i)
    {
        const double percent = 0.1 * i;
        compare (RuduzAvo::ReverbAlgo2::EngineLimits::sizeScale (percent), 0.2 * std::pow (25.0, percent / 100.0));
        for (const double seconds : { 0.1, 1.0, 5.0, 25.0 })
            compare (ReverbAPL::loopGainFor (seconds, percent / 100.0),
                     std::pow (0.001, std::pow (25.0, percent / 100.0) * 0.2 * 200.0 / (seconds * 1000.0)));
    }
    // Exponents from 0.01 to 10 reach down to 1e-30, well inside the range of a double.
    for (int i = 1; i <= 1000; ++i)
        compare (std::exp (RuduzAvo::ReverbAlgo2::EngineLimits::lnThousandth * (0.01 * i)), std::pow (0.001, 0.01 * i));
    EXPECT_LT (largest, 1e-13);
    std::printf ("exp forms against std::pow: at most %.3g relative\n", largest);
}

TEST (ReverbPlateEngine, LineGainsLoseSixtyDecibelsInTheDecayTime)
{
    ReverbFDN8 plate;
    plate.init (48000.0);
    plate.setLength (5.0);
    plate.setRoomSize (50.0);
    settle (plate, 4800);
    const double left[] = { 0.959798, 0.950036, 0.9448, 0.941413, 0.934415, 0.929009, 0.919052, 0.91071 };
    const double right[] = { 0.95715, 0.954245, 0.947414, 0.936224, 0.930808, 0.931837, 0.924145, 0.908699 };
    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_NEAR (plate.leftGains[k], left[k], 2e-6) << k;
        EXPECT_NEAR (plate.rightGains[k], right[k], 2e-6) << k;
    }

    plate.setLength (0.0);
    settle (plate, 4800);
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ (plate.leftGains[k] + plate.rightGains[k], 0.0);
}

TEST (ReverbPlateEngine, LeftImpulseReachesTheRightOnlyThroughTheMatrix)
{
    ReverbFDN8 plate;
    plate.init (48000.0);
    plate.setLength (2.0);
    plate.setDampHi (20000.0);
    // The delays must have reached their full length, or the arrival times below would come out
    // too early.
    settle (plate, 48000);
    auto [l, r] = respond (plate, 9600, 1.0, 0.0);
    int firstLeft = -1, firstRight = -1;
    for (int i = 0; i < 9600; ++i)
    {
        // The threshold skips rounding residue. An output that stays silent leaves -1, which fails
        // the checks below.
        if (firstLeft < 0 && std::abs (l[(size_t) i]) > 1e-9)
            firstLeft = i;
        if (firstRight < 0 && std::abs (r[(size_t) i]) > 1e-9)
            firstRight = i;
    }
    // Left line 0 (29.7 ms) first; the right hears it after a left line and a right line.
    EXPECT_EQ (firstLeft, (int) (29.7 * 48.0));
    EXPECT_GE (firstRight, (int) ((37.1 + 31.7) * 48.0) - 1);
    EXPECT_GT (energy (r), 0.0);
}

TEST (ReverbPlateEngine, DelaysGrowFromZeroAfterAClear)
{
    ReverbFDN8 plate;
    plate.init (48000.0);
    plate.setLength (2.0);
    // Brings the delays to full length first, so that the short delay seen after the clear must
    // come from the clear.
    settle (plate, 48000);
    plate.clearTail();
    double l = 0.0, r = 0.0;
    plate.process (l, r);
    EXPECT_LT (plate.getLineDelayMs (0, 7), 1.0);
    settle (plate, 4800); // 99 % of the glide
    EXPECT_NEAR (plate.getLineDelayMs (0, 7), 67.7, 0.01 * 67.7);
}

TEST (ReverbPlateEngine, DriveLeavesTheSoundUnchanged)
{
    ReverbFDN8 a, b;
    for (auto* p : { &a, &b })
    {
        p->init (44100.0);
        p->setLength (1.0);
    }
    b.setDrive (80.0);
    // Compares both outputs exactly from the first sample, glides included. Unequal inputs put
    // different signals on the two sides.
    EXPECT_EQ (respond (a, 4410, 1.0, -0.5), respond (b, 4410, 1.0, -0.5));
}
