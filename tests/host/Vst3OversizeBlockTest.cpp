// A VST3 host breaking the rules: blocks longer than the maximum it prepared the plug-in for.
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

using plugin_host::Format;

namespace
{
// Renders the same input through an instance prepared for the given maximum, block by block.
std::vector<std::vector<float>> render (int preparedMax, double rate, const std::vector<int>& blocks, const std::vector<float>& input)
{
    juce::String error;
    auto plugin = plugin_host::load (Format::vst3, rate, preparedMax, error);
    EXPECT_NE (plugin, nullptr) << error;
    if (plugin == nullptr)
        return {};
    plugin->prepareToPlay (rate, preparedMax);
    // A scene whose state carries across blocks: the reverb and the pedal drive.
    for (const auto& [name, value] : { std::pair { "Reverb Blend", 0.5f }, std::pair { "Drive Pedal", 0.3f } })
        if (auto* param = plugin_host::parameterNamed (*plugin, name))
            param->setValueNotifyingHost (value);

    const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    const int longest = *std::max_element (blocks.begin(), blocks.end());
    juce::AudioBuffer<float> buffer (channels, longest);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> out (2, std::vector<float> (input.size()));
    size_t start = 0;
    for (const int size : blocks)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, size);
        view.clear();
        for (int ch = 0; ch < 2; ++ch)
            view.copyFrom (ch, 0, input.data() + start, size);
        plugin->processBlock (view, midi);
        for (int ch = 0; ch < 2; ++ch)
            std::copy (view.getReadPointer (ch), view.getReadPointer (ch) + size, out[(size_t) ch].begin() + (long) start);
        start += (size_t) size;
    }
    plugin->releaseResources();
    return out;
}
} // namespace

// Prepared for 512 and sent 1 to 4096 samples in random order, the plug-in sounds as when it was
// prepared for 4096: the wrapper processes the longer blocks in pieces of the prepared size.
TEST (Vst3OversizeBlocks, LongerBlocksThanPreparedSoundAsWhenPreparedForThem)
{
    constexpr double rate = 48000.0;
    std::mt19937 random (4096);
    std::uniform_int_distribution<int> sizes (1, 4096);
    std::vector<int> blocks;
    for (int total = 0; total < (int) rate * 4;)
    {
        blocks.push_back (sizes (random));
        total += blocks.back();
    }
    const int total = std::accumulate (blocks.begin(), blocks.end(), 0);
    auto input = testing_support::sine (rate, 440.0, -6.0, total);
    const auto burst = testing_support::sine (rate, 3100.0, -12.0, total);
    for (int i = 0; i < total; ++i)
        input[(size_t) i] += (i / 4800) % 3 == 0 ? burst[(size_t) i] : 0.0f;

    const auto reference = render (4096, rate, blocks, input);
    const auto split = render (512, rate, blocks, input);
    ASSERT_EQ (reference.size(), 2u);
    ASSERT_EQ (split.size(), 2u);
    for (size_t ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + juce::String ((int) ch));
        double peak = 0.0, worst = 0.0;
        size_t nonFinite = 0;
        for (size_t i = 0; i < (size_t) total; ++i)
        {
            if (! std::isfinite (split[ch][i]))
            {
                ++nonFinite;
                continue;
            }
            peak = std::max (peak, (double) std::abs (reference[ch][i]));
            worst = std::max (worst, (double) std::abs (split[ch][i] - reference[ch][i]));
        }
        EXPECT_EQ (nonFinite, 0u);
        ASSERT_GT (peak, 0.1);
        EXPECT_LT (testing_support::gainToDb (worst / peak), -100.0);
    }
}
