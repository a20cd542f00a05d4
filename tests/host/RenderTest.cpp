// A fixed input rendered through the built VST3 with fixed settings. The Linux build records its
// render; the Windows build (run under Wine) must produce the same audio.
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 200;

struct Setting
{
    const char* name; // hosts see names; the VST3 ids are hashes
    float normalised;
};

// Settings that put every stage of the chain to work.
const Setting settings[] = {
    { "Drive Pedal", 0.4f }, { "Drive Amp", 0.35f }, { "Drive Desk", 0.3f },
    { "Reverb Blend", 0.4f }, { "Reverb Diffuse", 0.6f }, { "Sidechain Duck", 0.3f },
    { "color_lo_shelve", 0.6f }, { "color_hi_shelve", 0.4f }, { "mix", 0.8f },
};

int applySettings (juce::AudioPluginInstance& plugin)
{
    int applied = 0;
    for (auto* p : plugin.getParameters())
        for (const auto& s : settings)
            if (p->getName (64) == s.name)
            {
                p->setValueNotifyingHost (s.normalised);
                ++applied;
            }
    return applied;
}

std::vector<float> render (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    // The settings reach the effects in the first block; the reverb then rebuilds its diffusion
    // response on the message thread and JUCE's convolutions load responses on their own
    // thread. Let all of that finish, and every crossfade and ramp run out, on silence.
    for (int round = 0; round < 4; ++round)
    {
        for (int block = 0; block < 100; ++block)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
        testing_support::pumpMessages (250);
    }

    std::vector<float> out;
    out.reserve ((size_t) (numBlocks * blockSize * 2));

    juce::uint32 noise = 12345;
    double phase = 0.0;
    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const int n = block * blockSize + i;
            // A rising tone plus quiet noise, loud enough to drive every stage, silent at the end.
            phase += 2.0 * juce::MathConstants<double>::pi * (110.0 + 4.0 * n / sampleRate * 1000.0) / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const float x = n < numBlocks * blockSize * 3 / 4
                                ? (float) (0.4 * std::sin (phase) + 0.02 * ((double) (noise >> 8) / 16777216.0 - 0.5))
                                : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, 0.8f * x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
    }
    plugin.releaseResources();
    return out;
}
} // namespace

TEST (Render, Vst3RenderMatchesAcrossBuilds)
{
    juce::String error;
    auto plugin = plugin_host::load (plugin_host::Format::vst3, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (applySettings (*plugin), (int) std::size (settings));
    const auto rendered = render (*plugin);
    for (auto v : rendered)
        ASSERT_TRUE (std::isfinite (v));

    const auto reference = juce::File (EMBERWICK_REFERENCE_DIR).getChildFile ("render-vst3.f32");
   #if EMBERWICK_COMPARE_WITH_REFERENCE
    juce::MemoryBlock recorded;
    ASSERT_TRUE (reference.loadFileAsData (recorded)) << "no Linux render at " << reference.getFullPathName();
    ASSERT_EQ (recorded.getSize(), rendered.size() * sizeof (float));
    const auto* expected = static_cast<const float*> (recorded.getData());
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < rendered.size(); ++i)
    {
        peak = std::max (peak, (double) std::abs (expected[i]));
        worst = std::max (worst, (double) std::abs (expected[i] - rendered[i]));
    }
    // Both builds run the same code; only the C runtimes' and the FFTs' last bits may differ.
    const auto differenceDb = testing_support::gainToDb (worst / std::max (peak, 1e-9));
    ::testing::Test::RecordProperty ("largestDifferenceDb", juce::String (differenceDb, 1).toStdString());
    EXPECT_LT (differenceDb, -100.0)
        << "largest difference " << worst << " against a peak of " << peak;
   #else
    reference.getParentDirectory().createDirectory();
    ASSERT_TRUE (reference.replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
   #endif
}
