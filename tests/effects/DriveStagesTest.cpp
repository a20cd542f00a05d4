#include "AmpDistortion.h"
#include "DeskDistortion.h"
#include "EffectTestUtil.h"
#include "PedalDistortion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace effect_test;

namespace
{
enum class Stage
{
    pedal,
    amp,
    desk
};

const char* stageName (Stage s)
{
    return s == Stage::pedal ? "Pedal" : s == Stage::amp ? "Amp" : "Desk";
}

struct AnyStage
{
    std::unique_ptr<ondrix::MixableEffectBase> effect;
    std::function<void (float)> setDrive;
    DriveGain* outputGain = nullptr;
};

AnyStage makeStage (Stage s)
{
    AnyStage a;
    if (s == Stage::pedal)
    {
        auto p = std::make_unique<PedalDistortion>();
        a.setDrive = [raw = p.get()] (float d) { raw->setDrive (d); };
        a.outputGain = &p->outputGain;
        a.effect = std::move (p);
    }
    else if (s == Stage::amp)
    {
        auto p = std::make_unique<AmpDistortion>();
        a.setDrive = [raw = p.get()] (float d) { raw->setDrive (d); };
        a.outputGain = &p->outputGain;
        a.effect = std::move (p);
    }
    else
    {
        auto p = std::make_unique<DeskDistortion>();
        a.setDrive = [raw = p.get()] (float d) { raw->setDrive (d); };
        a.outputGain = &p->outputGain;
        a.effect = std::move (p);
    }
    return a;
}

struct FundamentalCase
{
    Stage stage;
    float drive;
    double gainDb;
};

class FundamentalGain : public ::testing::TestWithParam<FundamentalCase>
{
};

// Gain of a 1 kHz sine at -40 dBFS through the whole stage, measured on its fundamental.
TEST_P (FundamentalGain, MatchesTheDriveAndLevelCurves)
{
    const auto fc = GetParam();
    auto stage = makeStage (fc.stage);
    stage.setDrive (fc.drive);
    stage.effect->prepare (makeSpec (48000.0));
    EXPECT_NEAR (sineGainDb (*stage.effect, 48000.0, 1000.0, -40.0), fc.gainDb, 0.05) << stageName (fc.stage) << " " << fc.drive;
}

INSTANTIATE_TEST_SUITE_P (Stages, FundamentalGain,
                          ::testing::Values (FundamentalCase { Stage::pedal, 10.0f, 5.45 }, FundamentalCase { Stage::pedal, 25.0f, 13.0 },
                                             FundamentalCase { Stage::pedal, 50.0f, 26.6 }, FundamentalCase { Stage::desk, 10.0f, 2.16 },
                                             FundamentalCase { Stage::desk, 25.0f, 5.75 }));

TEST (DriveCurves, LevelCompensationAtGivenDrives)
{
    EXPECT_NEAR (PedalDistortion::levelGainDb (50.0f), -10.0f, 1e-4);
    EXPECT_NEAR (PedalDistortion::levelGainDb (100.0f), -14.4f, 1e-5);
    EXPECT_EQ (PedalDistortion::levelGainDb (0.0f), 0.0f);
    EXPECT_NEAR (PedalDistortion::driveGainDb (100.0f), 72.0f, 1e-5);
    EXPECT_NEAR (DeskDistortion::levelGainDb (50.0f), 20.0 * std::pow (0.5, 1.0 / 0.43067655) - 20.0, 1e-4);
    EXPECT_NEAR (DeskDistortion::levelGainDb (100.0f), -20.0f, 1e-5);
    EXPECT_NEAR (DeskDistortion::driveGainDb (100.0f), 60.0f, 1e-5);
    EXPECT_NEAR (AmpDistortion::levelGainDb (100.0f), -4.8f, 1e-5);
}

struct ClipCase
{
    std::function<float (float)> clip;
    float in;
    float out;
};

TEST (DriveClippers, ShapesAtChosenPoints)
{
    const ClipCase cases[] = {
        // Pedal: slope 22/21 up to the clamp at +1 near 0.955, a smooth bend to -1 at -1, a dead zone.
        { PedalDistortion::clip, 0.955f, 1.0f },
        { PedalDistortion::clip, 0.5f, 0.5238095f },
        { PedalDistortion::clip, -0.5f, -0.5238095f },
        { PedalDistortion::clip, -1.5f, -1.0f },
        { PedalDistortion::clip, 3.0f, 1.0f },
        { PedalDistortion::clip, 0.0035f, 0.0f },
        // Amp: continuous at 1/3 and 2/3, symmetric.
        { AmpDistortion::clip, 1.0f / 3.0f, 2.0f / 3.0f },
        { AmpDistortion::clip, 1.0f / 3.0f + 1e-6f, 2.0f / 3.0f },
        { AmpDistortion::clip, 2.0f / 3.0f, 1.0f },
        { AmpDistortion::clip, -0.5f, -0.9166667f },
        { AmpDistortion::invert, 0.005f, -0.0005f },
        { AmpDistortion::invert, 0.02f, -0.02f },
        { AmpDistortion::saturate, 1.0f, 0.63212056f },
        { AmpDistortion::saturate, -1.0f, -0.63212056f },
        // Desk: linear to 17/18, bending to a flat 2, tanh below zero.
        { DeskDistortion::clip, 0.9f, 0.952941f },
        { DeskDistortion::clip, 1.4444444f, 1.5294116f },
        { DeskDistortion::clip, 3.0f, 2.0f },
        { DeskDistortion::clip, -0.5f, -0.4849313f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.clip (c.in), c.out, 2e-6) << "input " << c.in;
}

TEST (DriveClippers, AsymmetricLimitsAndBoundedOutput)
{
    float pedalMin = 0, pedalMax = 0, deskMin = 0, deskMax = 0, ampMin = 0, ampMax = 0;
    for (int i = -100000; i <= 100000; ++i)
    {
        const float x = (float) i * 1.0e-3f;
        pedalMin = std::min (pedalMin, PedalDistortion::clip (x));
        pedalMax = std::max (pedalMax, PedalDistortion::clip (x));
        deskMin = std::min (deskMin, DeskDistortion::clip (x));
        deskMax = std::max (deskMax, DeskDistortion::clip (x));
        ampMin = std::min (ampMin, AmpDistortion::clip (x));
        ampMax = std::max (ampMax, AmpDistortion::clip (x));
    }
    EXPECT_EQ (pedalMax, 1.0f);
    EXPECT_EQ (pedalMin, -1.0f);
    EXPECT_EQ (deskMax, 2.0f);
    EXPECT_NEAR (deskMin, -1.0f, 1e-6);
    EXPECT_EQ (ampMax, 1.0f);
    EXPECT_EQ (ampMin, -1.0f);
    // The pedal's positive side saturates much earlier than its negative side bends.
    EXPECT_EQ (PedalDistortion::clip (0.96f), 1.0f);
    EXPECT_GT (PedalDistortion::clip (-0.96f), -1.0f);
}

class StageByType : public ::testing::TestWithParam<Stage>
{
};

// Asymmetric stages make even harmonics; with a hot input at full drive the output stays bounded.
TEST_P (StageByType, EvenHarmonicsAndBoundedOutput)
{
    auto stage = makeStage (GetParam());
    stage.setDrive (50.0f);
    stage.effect->prepare (makeSpec (48000.0));
    const int n = 48000;
    auto out = runMono (*stage.effect, testing_support::sine (48000.0, 500.0, -12.0, n));
    const double fundamental = testing_support::magnitudeDb (out.data() + n / 2, n / 2, 48000.0, 500.0);
    const double second = testing_support::magnitudeDb (out.data() + n / 2, n / 2, 48000.0, 1000.0);
    EXPECT_GT (second - fundamental, -50.0) << stageName (GetParam());

    stage.setDrive (100.0f);
    auto hot = runMono (*stage.effect, testing_support::sine (48000.0, 100.0, 12.0, n));
    EXPECT_LT (testing_support::peakDb (hot.data() + n / 2, n / 2), 12.0) << stageName (GetParam());
    EXPECT_TRUE (std::all_of (hot.begin(), hot.end(), [] (float x) { return std::isfinite (x); }));
}

// Drive 0 fades the whole stage to its dry path; once there the output is the input, bit for
// bit (the output gain stands at unity from construction).
TEST_P (StageByType, ZeroDriveFadesToDryPath)
{
    auto stage = makeStage (GetParam());
    stage.effect->prepare (makeSpec (48000.0, 256, 2));
    stage.setDrive (30.0f);
    std::vector<std::vector<float>> warm { testing_support::sine (48000.0, 300.0, -6.0, 4800), testing_support::sine (48000.0, 400.0, -6.0, 4800) };
    runBlocks (*stage.effect, warm, 256);

    stage.setDrive (0.0f);
    std::vector<std::vector<float>> fade { constant (0.1f, 1792), constant (0.1f, 1792) };
    runBlocks (*stage.effect, fade, 256);

    juce::Random random (11);
    std::vector<std::vector<float>> noise (2, std::vector<float> (2048));
    for (auto& ch : noise)
        for (auto& x : ch)
            x = random.nextFloat() - 0.5f;
    auto out = noise;
    runBlocks (*stage.effect, out, 256);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (out[c].data(), noise[c].data(), noise[c].size() * sizeof (float)), 0) << stageName (GetParam());
}

// The output gain glides linearly in amplitude over 0.02 s (960 samples at 48 kHz).
TEST_P (StageByType, OutputGainRampsLinearlyInAmplitude)
{
    auto stage = makeStage (GetParam());
    stage.setDrive (0.0f);
    stage.effect->prepare (makeSpec (48000.0));
    stage.outputGain->setGainDb (-6.0f);
    const auto out = runMono (*stage.effect, constant (1.0f, 2000));
    const float target = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 960; i += 97)
        EXPECT_NEAR (out[(size_t) i], 1.0f + (target - 1.0f) * (float) (i + 1) / 960.0f, 1e-4) << i;
    EXPECT_NEAR (out[959], target, 1e-6);
    EXPECT_NEAR (out[1999], target, 1e-6);
}

// Switching the stage off fades its wet path and its output gain to dry together.
TEST_P (StageByType, PowerOffBypassesOutputGainToo)
{
    auto stage = makeStage (GetParam());
    stage.setDrive (40.0f);
    stage.outputGain->setGainDb (-12.0f);
    stage.effect->prepare (makeSpec (48000.0));
    stage.effect->setIsPowered (false);
    runMono (*stage.effect, constant (0.2f, 4096));
    const auto input = testing_support::sine (48000.0, 1000.0, -10.0, 1024);
    EXPECT_EQ (runMono (*stage.effect, input), input) << stageName (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Stages, StageByType, ::testing::Values (Stage::pedal, Stage::amp, Stage::desk),
                          [] (const auto& info) { return std::string (stageName (info.param)); });

// The envelope follows the input's magnitude (50 ms attack) and pushes the waveform down by
// 0.63095737 of it. Measured through the stage at 0 dB drive, with the input shelf and the
// clean-up filters switched out (the high-pass would drain the steady level): once the
// envelope has settled, a steady +0.5 reaches the clipper as 0.5 - 0.3155 = 0.1845 and a
// steady -0.5 as -0.8155, so the stage puts out the clipper's value there.
TEST (PedalDistortion, EnvelopeBiasLowersSteadyInput)
{
    EXPECT_NEAR (0.5f - 0.63095737f * 0.5f, 0.1845f, 1e-4);
    for (const float input : { 0.5f, -0.5f })
    {
        SCOPED_TRACE (input);
        PedalDistortion pedal;
        pedal.prepare (makeSpec (48000.0));
        for (auto* filter : { &pedal.inputShelf, &pedal.highPass, &pedal.lowPass, &pedal.lowBand, &pedal.midBandLow,
                              &pedal.midBandHigh })
            filter->setIsPowered (false);

        const auto out = runMono (pedal, constant (input, 48000));
        const float biased = input - 0.63095737f * std::abs (input);
        EXPECT_NEAR (out.back(), PedalDistortion::clip (biased), 1e-4);
        EXPECT_LT (out.back(), PedalDistortion::clip (input) - 0.1f) << "the bias lowers the clipper's input";
        // After 1 s the 50 ms envelope has long settled: the output no longer moves.
        EXPECT_NEAR (out[24000], out.back(), 1e-5);
    }
}

TEST (DeskDistortion, FollowerWindowIsFiveMilliseconds)
{
    DeskDistortion desk;
    desk.prepare (makeSpec (48000.0));
    EXPECT_EQ (desk.levelFollowers[0].getWindowLength(), 240);
    EXPECT_EQ (desk.levelFollowers[1].getWindowLength(), 240);
}
} // namespace
