// The block-wise plate engine against the engine as first written (PlateReference.h), one
// sample at a time through the shared building blocks: the same to rounding, through glides,
// settled stretches, clears and any block pattern.

#include "PlateReference.h"
#include "ReverbAlgo2/ReverbFDN8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

using RuduzAvo::ReverbAlgo2::ReverbFDN8;
using plate_reference::PlateReference;

namespace
{
struct Settings
{
    double seconds, size, damp, detuneMs;
};

struct Case
{
    double rate;
    Settings first, second; // the second is set part-way through
    std::vector<int> blocks; // repeated
};

struct Stereo
{
    std::vector<double> left, right;
};

template <typename Engine>
void apply (Engine& e, const Settings& s)
{
    e.setLength (s.seconds);
    e.setRoomSize (s.size);
    e.setDampHi (s.damp);
    e.setDetuneSpeed (1.0);
    e.setDetuneDepth (s.detuneMs);
}

Stereo noise (int frames)
{
    Stereo x { std::vector<double> ((size_t) frames), std::vector<double> ((size_t) frames) };
    std::uint32_t seed = 3;
    for (int i = 0; i < frames; ++i)
        for (auto* c : { &x.left, &x.right })
        {
            seed = seed * 1664525u + 1013904223u;
            (*c)[(size_t) i] = ((double) (seed >> 8) / 16777216.0 - 0.5) * (i < frames / 2 ? 1.0 : 0.0);
        }
    return x;
}

// Runs the case's script: the first settings through the glide after init and on into a
// settled stretch, the second settings (a new size and length glide), then a clear.
template <typename Process>
Stereo script (const Case& c, Process&& process, std::function<void (const Settings&)> set, std::function<void()> clear)
{
    const int second = (int) (1.2 * c.rate), cleared = (int) (2.4 * c.rate), frames = (int) (3.0 * c.rate);
    Stereo x = noise (frames);
    set (c.first);
    size_t b = 0;
    for (int i = 0; i < frames;)
    {
        if (i == second)
            set (c.second);
        if (i == cleared)
            clear();
        // Blocks end at the script's events, so every pattern meets them at the same sample.
        const int next = i < second ? second : i < cleared ? cleared : frames;
        const int n = std::min (c.blocks[b], next - i);
        process (x.left.data() + i, x.right.data() + i, n);
        i += n;
        b = (b + 1) % c.blocks.size();
    }
    return x;
}

double worstDb (const Stereo& got, const Stereo& want)
{
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < want.left.size(); ++i)
    {
        peak = std::max ({ peak, std::abs (want.left[i]), std::abs (want.right[i]) });
        worst = std::max ({ worst, std::abs (got.left[i] - want.left[i]), std::abs (got.right[i] - want.right[i]) });
    }
    return 20.0 * std::log10 (std::max (worst / peak, 1e-300));
}
} // namespace

TEST (ReverbPlateEngine, BlocksMatchTheSampleBySampleReference)
{
    const std::vector<int> alternating { 512, 96, 256, 32, 480, 160, 128, 64 };
    const Case cases[] = {
        { 48000.0, { 5.0, 25.0, 10000.0, 0.15 }, { 5.0, 50.0, 10000.0, 0.15 }, { 1 } },
        { 48000.0, { 5.0, 25.0, 10000.0, 0.15 }, { 5.0, 50.0, 10000.0, 0.15 }, { 64 } },
        { 44100.0, { 2.0, 0.0, 3000.0, 3.0 }, { 0.5, 12.0, 3000.0, 3.0 }, alternating },
        { 96000.0, { 1.0, 50.0, 15000.0, 0.0 }, { 3.0, 25.0, 15000.0, 0.0 }, { 4096 } },
        { 192000.0, { 0.0, 40.0, 8000.0, 1.5 }, { 0.0, 45.0, 8000.0, 1.5 }, { 37, 5 } },
        // The longest delays the memories hold: the largest size and detune depth.
        { 48000.0, { 25.0, 100.0, 20000.0, 10.0 }, { 25.0, 90.0, 20000.0, 10.0 }, { 512, 1, 63 } },
    };

    double largest = -400.0;
    for (const auto& c : cases)
    {
        PlateReference reference;
        reference.init (c.rate);
        const Stereo want = script (
            c,
            [&] (double* l, double* r, int n) {
                for (int i = 0; i < n; ++i)
                    reference.process (l[i], r[i]);
            },
            [&] (const Settings& s) { apply (reference, s); }, [&] { reference.clearTail(); });

        const auto run = [&c] (std::vector<int> blocks) {
            Case withBlocks = c;
            withBlocks.blocks = std::move (blocks);
            ReverbFDN8 plate;
            plate.init (c.rate);
            return script (
                withBlocks, [&] (double* l, double* r, int n) { plate.processBlock (l, r, n); },
                [&] (const Settings& s) { apply (plate, s); }, [&] { plate.clearTail(); });
        };
        const Stereo got = run (c.blocks);
        const double db = worstDb (got, want);
        EXPECT_LT (db, -250.0) << c.rate << " Hz, blocks of " << c.blocks[0];
        largest = std::max (largest, db);

        // Whatever the blocks, the same samples come out, bit for bit.
        const Stereo single = run ({ 1 });
        EXPECT_EQ (got.left, single.left) << c.rate << " Hz, blocks of " << c.blocks[0];
        EXPECT_EQ (got.right, single.right) << c.rate << " Hz, blocks of " << c.blocks[0];
    }
    std::printf ("block-wise plate against the per-sample reference: at most %.1f dB of peak\n", largest);
}

// The loop gains are e^x by a series of the engine's own, which has to agree with std::exp to
// rounding over every exponent a decay can give, down to where std::exp leaves the normal range.
TEST (ReverbPlateEngine, LoopGainsMatchTheLibraryExp)
{
    std::vector<double> x;
    for (int i = 0; i <= 200000; ++i)
        x.push_back (-708.0 * std::pow ((double) i / 200000.0, 3.0));
    for (const double v : { 0.0, -0.0, -1e-300, -1e-17, -0.34657359, -0.34657360, -0.69314718, -1.0, -707.99, -708.0 })
        x.push_back (v);
    std::vector<double> gains (x.size());
    ReverbFDN8::loopGains (x.data(), gains.data(), (int) x.size());

    double largest = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        largest = std::max (largest, std::abs (gains[i] / std::exp (x[i]) - 1.0));
    EXPECT_LT (largest, 5e-16);
    EXPECT_EQ (gains[x.size() - 10], 1.0);

    const double beyond[] = { -708.5, -745.0, -1.0e6, -HUGE_VAL };
    double out[4];
    ReverbFDN8::loopGains (beyond, out, 4);
    for (const double g : out)
        EXPECT_EQ (g, 0.0);
    std::printf ("loop gains against std::exp: at most %.3g relative\n", largest);
}
