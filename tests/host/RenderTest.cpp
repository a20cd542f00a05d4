// A fixed input rendered through the built VST3 and VST 2 plug-ins with fixed settings. The Linux
// build records its renders; the Windows builds (run under Wine) must produce the same audio.
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int renderLength = 200 * 256;

struct Setting
{
    const char* name; // hosts see names; the VST3 ids are hashes
    float normalised;
};
using Settings = std::vector<Setting>;

// Settings that put every stage of the chain to work.
const Settings everyStage {
    { "Drive Pedal", 0.4f }, { "Drive Amp", 0.35f }, { "Drive Desk", 0.3f },
    { "Reverb Blend", 0.4f }, { "Reverb Diffuse", 0.6f }, { "Sidechain Duck", 0.3f },
    { "color_lo_shelve", 0.6f }, { "color_hi_shelve", 0.4f }, { "mix", 0.8f },
};

// The same with the diffusion at its default, whose response is made in preparation.
Settings withDefaultDiffusion()
{
    Settings s;
    for (const auto& setting : everyStage)
        if (juce::String (setting.name) != "Reverb Diffuse")
            s.push_back (setting);
    return s;
}

int applySettings (juce::AudioPluginInstance& plugin, const Settings& settings)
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

struct RenderOptions
{
    int blockSize = 256;
    bool settleFirst = true;      // let every response load and every glide end on silence first
    bool pumpBetweenBlocks = false;
};

std::vector<float> render (juce::AudioPluginInstance& plugin, const RenderOptions& options)
{
    const int blockSize = options.blockSize;
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    // The settings reach the effects in the first block; a moved diffusion is then rebuilt on
    // the message thread. Let that finish, and every ramp run out, on silence.
    if (options.settleFirst)
    {
        for (int round = 0; round < 4; ++round)
        {
            for (int block = 0; block < 100; ++block)
            {
                buffer.clear();
                plugin.processBlock (buffer, midi);
            }
            testing_support::pumpMessages (250);
        }
    }

    std::vector<float> out;
    out.reserve ((size_t) (renderLength * 2));

    juce::uint32 noise = 12345;
    double phase = 0.0;
    for (int start = 0; start < renderLength; start += blockSize)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const int n = start + i;
            // A rising tone plus quiet noise, loud enough to drive every stage, silent at the end.
            phase += 2.0 * juce::MathConstants<double>::pi * (110.0 + 4.0 * n / sampleRate * 1000.0) / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const float x = n < renderLength * 3 / 4
                                ? (float) (0.4 * std::sin (phase) + 0.02 * ((double) (noise >> 8) / 16777216.0 - 0.5))
                                : 0.0f;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, 0.8f * x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out.push_back (buffer.getSample (ch, i));
        if (options.pumpBetweenBlocks)
            testing_support::pumpMessages (2);
    }
    plugin.releaseResources();
    return out;
}

std::vector<float> renderFresh (plugin_host::Format format, const Settings& settings, const RenderOptions& options, bool offline)
{
    juce::String error;
    auto plugin = plugin_host::load (format, sampleRate, options.blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    if (plugin == nullptr)
        return {};
    plugin->setNonRealtime (offline);
    EXPECT_EQ (applySettings (*plugin, settings), (int) settings.size());
    auto rendered = render (*plugin, options);
    for (auto v : rendered)
        EXPECT_TRUE (std::isfinite (v));
    return rendered;
}
// Each format's renders, in the formats with a binary of their own on every platform.
struct Render : ::testing::TestWithParam<plugin_host::Format>
{
    // The file of this render by the Linux build of the same format.
    static std::string referenceName (const char* name)
    {
        return std::string (name) + (GetParam() == plugin_host::Format::vst3 ? "-vst3" : "-vst2") + ".f32";
    }
};
} // namespace

// Each render is recorded by the Linux build and compared by the Windows one: with the
// diffusion moved (a rebuild while playing) and at its default, without settling first, so the
// response made in preparation must be running from the first block on both platforms.
TEST_P (Render, RenderMatchesAcrossBuilds)
{
    struct Case
    {
        const char* name;
        Settings settings;
        RenderOptions options;
    };
    const Case cases[] {
        { "render", everyStage, {} },
        { "render-default-diffusion", withDefaultDiffusion(), { 256, false, false } },
    };
    for (const auto& c : cases)
    {
        const auto file = referenceName (c.name);
        SCOPED_TRACE (file);
        const auto rendered = renderFresh (GetParam(), c.settings, c.options, false);
        ASSERT_FALSE (rendered.empty());

        const auto reference = juce::File (EMBERWICK_REFERENCE_DIR).getChildFile (file);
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
        ::testing::Test::RecordProperty (juce::String (file).upToFirstOccurrenceOf (".", false, false).toStdString(),
                                         juce::String (differenceDb, 1).toStdString());
        EXPECT_LT (differenceDb, -100.0) << "largest difference " << worst << " against a peak of " << peak;
       #else
        reference.getParentDirectory().createDirectory();
        ASSERT_TRUE (reference.replaceWithData (rendered.data(), rendered.size() * sizeof (float)));
       #endif
    }
}

// Two renders of one input are the same samples, whether or not the message thread runs between
// blocks: in realtime mode with the diffusion at its default, and offline with it moved, whose
// rebuild is then taken up at a block boundary that does not depend on timing.
TEST_P (Render, TwoRendersOfOneInputAreIdentical)
{
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "realtime");
        const auto settings = offline ? everyStage : withDefaultDiffusion();
        const auto quiet = renderFresh (GetParam(), settings, { 512, false, false }, offline);
        const auto busy = renderFresh (GetParam(), settings, { 512, false, true }, offline);
        ASSERT_FALSE (quiet.empty());
        ASSERT_EQ (quiet.size(), busy.size());
        const auto difference = std::mismatch (quiet.begin(), quiet.end(), busy.begin());
        EXPECT_TRUE (difference.first == quiet.end()) << "first difference at frame " << (difference.first - quiet.begin()) / 2;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Render, ::testing::Values (plugin_host::Format::vst3, plugin_host::Format::vst2),
                          [] (const auto& info) { return std::string (plugin_host::formatName (info.param)); });
