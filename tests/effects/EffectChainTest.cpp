#include "EffectChainFixture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using namespace chain_test;
using testing_support::magnitudeDb;

namespace
{
constexpr double rate48k = 48000.0;

// Gain in dB of a steady sine through the chain, both channels, measured after it settles.
double chainGainDb (ChainFixture& f, double frequency, double levelDb = -20.0, Channels* sidechain = nullptr)
{
    const int settle = (int) (0.5 * f.sampleRate);
    const int measure = (int) (1.0 * f.sampleRate);
    const auto tone = testing_support::sine (f.sampleRate, frequency, levelDb, settle + measure);
    Channels io { tone, tone };
    f.run (io, 0, sidechain);
    const double left = magnitudeDb (io[0].data() + settle, measure, f.sampleRate, frequency);
    const double right = magnitudeDb (io[1].data() + settle, measure, f.sampleRate, frequency);
    EXPECT_NEAR (left, right, 1.0e-3) << frequency << " Hz";
    return left - levelDb;
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    EXPECT_EQ (a.size(), b.size());
    float worst = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

double rmsOf (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}
} // namespace

// At the parameter defaults the chain is a 20 Hz second-order high-pass and a 20 kHz low-pass:
// every other stage is dry, the shelves are off and the ducker's threshold is 0 dB.
TEST (EffectChain, DefaultsAreOnlyTheTwoCutFilters)
{
    ChainFixture f;
    f.prepare (rate48k, 512, 2);
    f.settle (2);

    EXPECT_NEAR (chainGainDb (f, 20.0), -3.01, 0.1);
    for (double hz : { 50.0, 100.0, 315.0, 1000.0, 3150.0, 6300.0, 10000.0 })
        EXPECT_NEAR (chainGainDb (f, hz), 0.0, 0.3) << hz << " Hz";
}

// With the wet path made negligible (the low cut at 20 kHz and the high cut at 20 Hz take a
// 1 kHz tone down by about 120 dB), what is left is the chain's dry share.
TEST (EffectChain, MixAtHalfLeavesHalfTheDrySignal)
{
    ChainFixture f;
    f.prepare (rate48k, 512, 2);
    f.controls.loCutHz (20000.0f);
    f.controls.hiCutHz (20.0f);
    f.controls.mix (50.0f);
    f.settle (2);

    EXPECT_NEAR (chainGainDb (f, 1000.0), 20.0 * std::log10 (0.5), 0.01);
}

// A Mix change ramps the wet level linearly in dB over floor(0.035 x rate) samples, starting at
// the first sample of the next block. With the wet path negligible and a constant input x, the
// output is x times the dry gain 1 - 10^(v/20), from which the wet level v is read back.
TEST (EffectChain, MixChangeRampsLinearlyInDbOverTheMixRamp)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ChainFixture f;
        f.prepare (rate, 512, 2);
        f.controls.loCutHz (20000.0f);
        f.controls.hiCutHz (20.0f);
        constexpr float x = 0.5f;
        auto held = Channels (2, std::vector<float> ((size_t) (0.5 * rate), x));
        f.run (held);

        f.controls.mix (50.0f);
        const int ramp = (int) std::floor (0.035 * rate);
        auto io = Channels (2, std::vector<float> ((size_t) (ramp + 512), x));
        f.run (io);

        const double target = 20.0 * std::log10 (0.5);
        for (int i : { 0, ramp / 4, ramp / 2, ramp - 2 })
        {
            const double expected = target * (i + 1) / ramp;
            const double v = 20.0 * std::log10 (1.0 - io[0][(size_t) i] / x);
            EXPECT_NEAR (v, expected, 2.0e-3) << "sample " << i;
        }
        EXPECT_GT (std::abs (io[0][(size_t) ramp - 2] - 0.25f), 1.0e-5f) << "ramp ended early";
        for (int i : { ramp - 1, ramp, ramp + 300 })
            EXPECT_NEAR (io[0][(size_t) i], 0.25f, 2.0e-6f) << "sample " << i;
    }
}

// Power off or host bypass: once the 0.035 s ramps end, the block leaves exactly as it came,
// whatever the gains and stages, and both levels measure that same signal.
TEST (EffectChain, UnpoweredChainPassesTheInputBitForBit)
{
    for (bool viaHostBypass : { false, true })
    {
        SCOPED_TRACE (viaHostBypass ? "host bypass" : "power off");
        ChainFixture f;
        f.prepare (rate48k, 256, 2);
        f.controls.inputGain (12.0f);
        f.controls.outputGain (-9.0f);
        f.controls.mix (70.0f);
        chain_scenes::everythingOn (f.controls, 1);
        auto warm = noise (2, 4800, 0.3f, 5);
        f.run (warm);

        if (viaHostBypass)
            f.controls.hostBypass (true);
        else
            f.controls.power (false);
        auto ramp = noise (2, (int) (0.05 * rate48k), 0.3f, 6);
        f.run (ramp);

        const auto input = noise (2, 256, 0.4f, 7);
        auto io = input;
        f.takeLevels();
        f.run (io);
        for (size_t c = 0; c < 2; ++c)
            EXPECT_EQ (0, std::memcmp (io[c].data(), input[c].data(), input[c].size() * sizeof (float))) << "channel " << c;

        for (int c = 0; c < 2; ++c)
        {
            const float peak = *std::max_element (input[(size_t) c].begin(), input[(size_t) c].end());
            EXPECT_EQ (f.inputLevel (c), peak);
            EXPECT_EQ (f.outputLevel (c), peak);
        }
    }
}

// With every drive at 0 the drive stages pass their input unchanged, so it does not matter
// where among them the reverb sits (up to the rounding of FFTW, whose transforms may differ in
// the last bit between instances); with the pedal driven, the reverb before or after the
// clipper sounds different.
TEST (EffectChain, ReverbPositionMattersOnlyWhenADriveIsOn)
{
    auto render = [] (int position, float pedalDrive) {
        ChainFixture f;
        f.prepare (rate48k, 512, 2);
        f.controls.reverbBlend (50.0f);
        f.controls.drivePedal (pedalDrive);
        f.controls.reverbPosition (position);
        f.settle (2);
        auto io = noise (2, (int) (0.5 * rate48k), 0.25f, 11);
        f.run (io);
        return io;
    };

    const auto reference = render (3, 0.0f);
    ASSERT_GT (rmsOf (reference[0]), 0.01);
    for (int position = 0; position < 3; ++position)
    {
        const auto out = render (position, 0.0f);
        for (size_t c = 0; c < 2; ++c)
            EXPECT_LT (maxDifference (out[c], reference[c]), 1.0e-6f) << "position " << position << " channel " << c;
    }

    const auto before = render (0, 50.0f);
    const auto after = render (1, 50.0f);
    std::vector<float> difference (before[0].size());
    for (size_t i = 0; i < difference.size(); ++i)
        difference[i] = before[0][i] - after[0][i];
    EXPECT_GT (rmsOf (difference, 4800), 0.1 * rmsOf (after[0], 4800));
}

// The ducker's key: the filtered input when "duck_key" is off; the side-chain when it is on
// (the louder of its channels); nothing at all when it is on but the host gives no side-chain.
// Ducking 100 % puts the threshold at -36 dB with ratio 4 (slope 0.75); the tone is at -20 dB.
TEST (EffectChain, DuckerIsKeyedBySideChainOrFilteredInput)
{
    struct Case
    {
        const char* name;
        bool useSidechainKey;
        int sidechainChannels;
        float keyLevel; // constant on the side-chain's last channel, the others silent
        double expectedGainDb;
    };
    const Case cases[] = {
        { "self key, side-chain ignored", false, 2, 1.0f, -(-20.0 + 36.0) * 0.75 },
        { "side-chain key, louder channel at -6 dB", true, 2, 0.5f, -(20.0 * std::log10 (0.5) + 36.0) * 0.75 },
        { "side-chain key, silent side-chain", true, 2, 0.0f, 0.0 },
        { "side-chain key, no side-chain channels", true, 0, 0.0f, 0.0 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        ChainFixture f;
        f.prepare (rate48k, 512, 4);
        f.controls.sidechainDuck (100.0f);
        f.controls.duckKey (k.useSidechainKey);
        f.settle (2);

        const int total = (int) (1.5 * rate48k);
        Channels sidechain = silence (k.sidechainChannels, total);
        if (k.sidechainChannels > 0)
            std::fill (sidechain.back().begin(), sidechain.back().end(), k.keyLevel);
        EXPECT_NEAR (chainGainDb (f, 1000.0, -20.0, &sidechain), k.expectedGainDb, 0.15);
    }
}

// The side-chain key holds only what the host's side-chain does: one flagged clear keys as
// silence whatever its memory holds, and one shorter than the block leaves the rest of the key
// silent, not as the block before left it. Each renders as the silent side-chain it stands for,
// and that render differs from one whose key stays loud.
TEST (EffectChain, SideChainKeyHoldsOnlyWhatTheSideChainGives)
{
    constexpr int block = 512, shortLength = 100, blocks = 40;
    enum class Side { flaggedClear, flaggedClearAsSilence, shorter, shorterAsSilence, loudThroughout };

    const auto render = [&] (Side side) {
        ChainFixture f;
        f.prepare (rate48k, block, 4);
        f.controls.sidechainDuck (100.0f);
        f.controls.duckKey (true);
        f.settle (2);

        auto io = noise (2, block * blocks, 0.25f, 5);
        Channels key (2, std::vector<float> ((size_t) block));
        for (int b = 0; b < blocks; ++b)
        {
            for (auto& channel : key)
                std::fill (channel.begin(), channel.end(), 0.5f);
            float* keyPointers[] = { key[0].data(), key[1].data() };
            int keyLength = block;
            // The first half keys loud throughout, so the key copy holds a loud block.
            const bool secondHalf = b >= blocks / 2;
            if (secondHalf && side == Side::shorter)
                keyLength = shortLength;
            if (secondHalf && side == Side::shorterAsSilence)
                for (auto& channel : key)
                    std::fill (channel.begin() + shortLength, channel.end(), 0.0f);
            if (secondHalf && side == Side::flaggedClearAsSilence)
                for (auto& channel : key)
                    std::fill (channel.begin(), channel.end(), 0.0f);

            juce::AudioBuffer<float> keyView (keyPointers, 2, keyLength);
            if (secondHalf && side == Side::flaggedClear)
            {
                keyView.clear();
                for (auto& channel : key)
                    std::fill (channel.begin(), channel.end(), 0.5f);  // behind the flag's back
            }

            float* mainPointers[] = { io[0].data() + b * block, io[1].data() + b * block };
            f.effect->sidechainBuffer = &keyView;
            f.effect->process (mainPointers, 2, block);
            f.effect->sidechainBuffer = nullptr;
        }
        return io;
    };

    const auto loud = render (Side::loudThroughout);
    const std::pair<Side, Side> cases[] = { { Side::flaggedClear, Side::flaggedClearAsSilence },
                                            { Side::shorter, Side::shorterAsSilence } };
    for (const auto& [side, asSilence] : cases)
    {
        SCOPED_TRACE (side == Side::shorter ? "shorter than the block" : "flagged clear");
        const auto expected = render (asSilence);
        EXPECT_NE (expected, loud);
        EXPECT_EQ (render (side), expected);
    }
}

// Input and output gains apply from the first sample of the block at whose start they are set
// (no glide); the levels are each block's largest signed sample after the respective gain.
// Mix 0 leaves input x input gain x output gain.
TEST (EffectChain, GainsStepAtOnceAndLevelsAreTheLargestSignedSample)
{
    ChainFixture f;
    f.prepare (rate48k, 256, 2);
    f.controls.mix (0.0f);
    Channels warm = silence (2, 4800);
    f.run (warm);

    auto block = [] (float left, float right) {
        Channels io { std::vector<float> (256, left), std::vector<float> (256, right) };
        io[0][100] = 2.0f * left; // the largest signed sample of channel 0
        return io;
    };

    const float up = juce::Decibels::decibelsToGain (6.0f);
    const float down = juce::Decibels::decibelsToGain (-12.0f);

    f.controls.inputGain (6.0f);
    auto io = block (0.25f, -0.5f);
    f.takeLevels();
    f.run (io);
    EXPECT_FLOAT_EQ (io[0][0], 0.25f * up);
    EXPECT_FLOAT_EQ (io[1][0], -0.5f * up);
    EXPECT_FLOAT_EQ (f.inputLevel (0), 0.5f * up);
    EXPECT_FLOAT_EQ (f.inputLevel (1), -0.5f * up) << "an all-negative block records a negative level";
    EXPECT_FLOAT_EQ (f.outputLevel (0), 0.5f * up);

    f.controls.outputGain (-12.0f);
    io = block (0.25f, -0.5f);
    f.takeLevels();
    f.run (io);
    EXPECT_FLOAT_EQ (io[0][0], 0.25f * up * down);
    EXPECT_FLOAT_EQ (io[0][255], 0.25f * up * down);
    EXPECT_FLOAT_EQ (f.inputLevel (0), 0.5f * up);
    EXPECT_FLOAT_EQ (f.outputLevel (0), 0.5f * up * down);
    EXPECT_FLOAT_EQ (f.outputLevel (1), -0.5f * up * down);
    EXPECT_NEAR (f.inputLevel (0), 0.9976f, 1.0e-4f);

    // A mono block records channel 0 as both levels; an empty block records 0.
    Channels mono { std::vector<float> (256, 0.1f) };
    f.takeLevels();
    f.run (mono);
    EXPECT_FLOAT_EQ (f.inputLevel (1), 0.1f * up);
    EXPECT_FLOAT_EQ (f.outputLevel (1), 0.1f * up * down);

    float untouched = 7.0f;
    f.effect->getInputLevelLinear (untouched, 2);
    EXPECT_EQ (untouched, 7.0f) << "only channels 0 and 1 are metered";

    float* none[] = { mono[0].data() };
    f.takeLevels();
    f.effect->process (none, 1, 0);
    EXPECT_EQ (f.inputLevel (0), 0.0f);
    EXPECT_EQ (f.outputLevel (1), 0.0f);
}

// A block with no channels (a host that hands the chain an empty bus) must not read channel 0:
// the levels go to 0 and nothing else happens.
TEST (EffectChain, ZeroChannelBlockIsHarmless)
{
    ChainFixture f;
    f.prepare (rate48k, 256, 2);
    chain_scenes::everythingOn (f.controls, 1);
    auto io = noise (2, 256, 0.5f);
    f.run (io);
    ASSERT_GT (f.inputLevel (0), 0.0f);

    float* dummy[] = { nullptr };
    f.takeLevels();
    f.effect->process (dummy, 0, 256);
    EXPECT_EQ (f.inputLevel (0), 0.0f);
    EXPECT_EQ (f.inputLevel (1), 0.0f);
    EXPECT_EQ (f.outputLevel (0), 0.0f);

    io = noise (2, 256, 0.5f, 2);
    f.run (io);
    EXPECT_GT (f.inputLevel (0), 0.0f);
}

// A meter ticks every 16 ms, twelve 64-sample blocks at 48 kHz: each read gives the largest
// level of all the blocks since the previous read, so a clip in any of them reaches the meter;
// the read after that sees only the blocks that followed.
TEST (EffectChain, LevelsHoldTheLargestSinceTheLastRead)
{
    ChainFixture f;
    f.prepare (rate48k, 64, 2);
    f.controls.mix (0.0f);
    f.controls.outputGain (-6.0f);
    auto warm = silence (2, 4800);
    f.run (warm);
    const float down = juce::Decibels::decibelsToGain (-6.0f);

    auto blocks = [&f] (int count, int clipAt, float quiet) {
        for (int b = 0; b < count; ++b)
        {
            Channels io { std::vector<float> (64, quiet), std::vector<float> (64, -quiet) };
            if (b == clipAt)
                io[1][13] = 1.25f;
            f.run (io);
        }
    };

    for (const int clipAt : { 0, 5, 11 })
    {
        SCOPED_TRACE ("clip in block " + std::to_string (clipAt));
        f.takeLevels();
        blocks (12, clipAt, 0.2f);
        EXPECT_FLOAT_EQ (f.inputLevel (1), 1.25f);
        EXPECT_FLOAT_EQ (f.outputLevel (1), 1.25f * down);
        EXPECT_FLOAT_EQ (f.inputLevel (0), 0.2f);

        blocks (3, -1, 0.1f);
        EXPECT_FLOAT_EQ (f.inputLevel (1), -0.1f) << "the next read sees only the later blocks";
        EXPECT_FLOAT_EQ (f.outputLevel (1), -0.1f * down);
        EXPECT_FLOAT_EQ (f.inputLevel (0), 0.1f);
        EXPECT_FLOAT_EQ (f.inputLevel (0), 0.1f) << "with no block since, a read repeats the last one";
    }
}

// A block larger than the prepared maximum is processed in pieces of at most that size, so it
// gives what the same audio gives in prepared-size blocks, the side-chain key and the chain's
// own mix included. Without that, JUCE's convolution writes past its buffers during the
// crossfade that follows an impulse-response change (caught by AddressSanitizer): here the
// diffusion response's crossfade runs inside the oversized blocks.
TEST (EffectChain, BlocksLargerThanPreparedAreProcessedInPieces)
{
    constexpr int prepared = 64;
    constexpr int oversize = 2048;
    auto sidechain = noise (2, 8 * oversize, 0.8f, 4);
    for (size_t i = 0; i < sidechain[0].size(); ++i)
        if ((i / 1500) % 2 == 1) // ducks, then lets go, within the long blocks
            sidechain[0][i] = sidechain[1][i] = 0.0f;

    ChainFixture reference, oversized;
    for (auto* f : { &reference, &oversized })
    {
        f->prepare (rate48k, prepared, 2);
        f->controls.driveAmp (50.0f);
        f->controls.reverbBlend (50.0f);
        f->controls.mix (60.0f);
        f->controls.duckKey (true);
        f->controls.sidechainDuck (100.0f);
    }

    // The same silence through both, in their block sizes, until both convolutions run the
    // full-diffusion response (JUCE loads it on its own thread), then on past its crossfade:
    // from there on both chains are in the same state.
    auto both = [&] (const Channels& input, Channels& toReference, Channels& toOversized) {
        toReference = input;
        toOversized = input;
        reference.run (toReference, prepared, &sidechain);
        oversized.run (toOversized, oversize, &sidechain);
    };
    Channels a, b;
    EXPECT_TRUE (testing_support::pumpUntil ([&] {
        both (silence (2, oversize), a, b);
        return reference.effect->reverb.getDiffusionIrSize() == 48000 && oversized.effect->reverb.getDiffusionIrSize() == 48000;
    }, 5000)) << "the full-diffusion response was not taken up";
    both (silence (2, 4 * oversize), a, b);

    both (noise (2, 8 * oversize, 0.3f, 3), a, b);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_LT (maxDifference (b[c], a[c]), 1.0e-6f) << "channel " << c;
}

// The meters read the four levels on the message thread while the audio thread writes them;
// every value read is one that a block recorded (each block here has a single, known peak).
TEST (EffectChainConcurrent, MetersReadLevelsWhileTheChainProcesses)
{
    ChainFixture f;
    f.prepare (rate48k, 128, 2);
    f.controls.mix (0.0f);
    auto ramp = silence (2, 4800);
    f.run (ramp); // from here on both levels are each block's peak

    std::atomic<bool> done { false };
    std::atomic<int> badReads { 0 };
    const auto plausible = [] (float v) { return v == 0.0f || (v >= 0.01f && v <= 0.64f); };
    std::thread meter ([&] {
        while (! done.load())
        {
            for (int c = 0; c < 2; ++c)
            {
                float in = -1.0f, out = -1.0f;
                f.effect->getInputLevelLinear (in, c);
                f.effect->getOutputLevelLinear (out, c);
                if (! plausible (in) || ! plausible (out))
                    badReads.fetch_add (1);
            }
        }
    });

    for (int block = 0; block < 2000; ++block)
    {
        const float peak = 0.01f * (float) (1 + block % 64);
        Channels io { std::vector<float> (128, 0.5f * peak), std::vector<float> (128, 0.25f * peak) };
        io[0][17] = peak;
        io[1][90] = peak;
        f.run (io);
    }
    done = true;
    meter.join();
    EXPECT_EQ (badReads.load(), 0);
}
