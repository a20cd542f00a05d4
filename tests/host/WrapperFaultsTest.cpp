// The built bundles driven the way hosts and checkers drive them, where the format wrappers used to
// fail: unconnected optional LV2 ports, allocation in the VST3 process call, LV2 choice values.
#include "AllocationCounter.h"
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using plugin_host::Format;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (Format format, double rate, int block)
{
    juce::String error;
    auto instance = plugin_host::load (format, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

void setParameter (juce::AudioPluginInstance& plugin, const char* name, float normalised)
{
    auto* param = plugin_host::parameterNamed (plugin, name);
    ASSERT_NE (param, nullptr) << name;
    param->setValueNotifyingHost (normalised);
}

// Runs a -6 dBFS 1 kHz sine through the main input for the given number of blocks, with the
// rest of the buffer's channels silent; returns the main output's level of 1 kHz in the last one.
double runSine (juce::AudioPluginInstance& plugin, double rate, int block, int blocks)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    const auto tone = testing_support::sine (rate, 1000.0, -6.0, blocks * block);
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, tone.data() + b * block, block);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return -1000.0;
    }
    return testing_support::magnitudeDb (buffer.getReadPointer (0), block, rate, 1000.0);
}
} // namespace

#if EMBERWICK_HAS_LV2
// JUCE's LV2 hosting connects the ports of a disabled bus to nothing, as any LV2 host may do with
// ports declared optional: the side-chain then reads as silence.
TEST (Lv2WrapperFaults, UnconnectedSideChainPortsReadAsSilence)
{
    struct Case
    {
        double rate;
        int block;
    };
    for (const auto c : { Case { 44100.0, 64 }, Case { 48000.0, 480 }, Case { 96000.0, 1024 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, block " + juce::String (c.block));
        auto plugin = loadPlugin (Format::lv2, c.rate, c.block);
        ASSERT_NE (plugin, nullptr);
        auto* sidechain = plugin->getBus (true, 1);
        ASSERT_NE (sidechain, nullptr);
        ASSERT_TRUE (sidechain->enable (false));
        plugin->prepareToPlay (c.rate, c.block);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), 2);

        // Keyed by the (silent) side-chain, the ducker leaves the main signal alone.
        setParameter (*plugin, "Sidechain Key", 1.0f);
        setParameter (*plugin, "Sidechain Duck", 1.0f);
        const int blocks = juce::jmax (20, (int) (0.5 * c.rate) / c.block);
        EXPECT_NEAR (runSine (*plugin, c.rate, c.block, blocks), -6.0, 0.1);
        plugin->releaseResources();
    }
}

// A host that offers the choices by the bundle's scale points (labels with values) sets the
// plug-in to the choice it shows.
TEST (Lv2WrapperFaults, ChoicesSetByTheirScalePointsReachThePlugin)
{
    struct Choice
    {
        const char* name;
        const char* id;
        juce::StringArray labels;
    };
    const Choice choices[] = {
        { "Reverb Type", "reverb_type", { "Plate", "Hall", "Spring" } },
        { "Distortion Position", "distortion_pos", { "Position 1", "Position 2", "Position 3", "Position 4" } },
    };

    auto plugin = loadPlugin (Format::lv2, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.name);
        auto* param = plugin_host::parameterNamed (*plugin, choice.name);
        ASSERT_NE (param, nullptr);
        ASSERT_EQ (param->getNumSteps(), choice.labels.size());
        EXPECT_EQ (param->getAllValueStrings(), choice.labels);

        for (int index = 0; index < choice.labels.size(); ++index)
        {
            const auto& label = choice.labels[index];
            SCOPED_TRACE (label);
            param->setValueNotifyingHost (param->getValueForText (label));
            EXPECT_EQ (param->getText (param->getValue(), 100), label);
            buffer.clear();
            plugin->processBlock (buffer, midi);

            const auto blob = plugin_host::pluginBlobOf (Format::lv2, *plugin);
            const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
            ASSERT_TRUE (tree.isValid());
            EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("id", choice.id)["value"], (float) index);
        }
    }
}
#endif

// The VST3 process call, as a host makes it, allocates and frees nothing once the plug-in is
// prepared: not in the wrapper's buffer mapping and not in the plug-in.
TEST (Vst3WrapperFaults, ProcessCallsAllocateNothing)
{
    if (! testing_support::countsMalloc())
        GTEST_LOG_ (INFO) << "this build counts operator new and delete only";

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const int block : { 1, 64, 441, 1024 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            auto plugin = loadPlugin (Format::vst3, rate, block);
            ASSERT_NE (plugin, nullptr);
            for (const bool sidechain : { false, true })
            {
                SCOPED_TRACE (sidechain ? "side-chain on" : "side-chain off");
                ASSERT_TRUE (plugin->getBus (true, 1)->enable (sidechain));
                plugin->prepareToPlay (rate, block);
                juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), block);
                juce::MidiBuffer midi;
                const auto tone = testing_support::sine (rate, 1000.0, -6.0, block);
                auto fill = [&]
                {
                    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                        buffer.copyFrom (ch, 0, tone.data(), block);
                };
                // The first calls may settle what the plug-in prepared lazily.
                for (int i = 0; i < 4; ++i)
                {
                    fill();
                    plugin->processBlock (buffer, midi);
                }

                testing_support::AllocationScope scope;
                for (int i = 0; i < 16; ++i)
                {
                    fill();
                    plugin->processBlock (buffer, midi);
                }
                const auto allocations = scope.count(), releases = scope.releases();
                EXPECT_EQ (allocations, 0u);
                EXPECT_EQ (releases, 0u);
                plugin->releaseResources();
            }
        }
}
