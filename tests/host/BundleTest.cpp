#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using plugin_host::Format;

namespace
{
struct BundleTest : ::testing::TestWithParam<Format>
{
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. A failed load
    // therefore comes back as null, and each caller has to assert on it before use.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = plugin_host::load (GetParam(), rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};
} // namespace

TEST_P (BundleTest, LoadsAndProcessesFiniteAudio)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Emberwick");

    // JUCE's LV2 hosting leaves the ports of a disabled bus unconnected, and JUCE's LV2 wrapper
    // reads every input port: LV2 hosts connect all ports, so enable the side-chain as they do.
    if (GetParam() == Format::lv2)
        plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    if (GetParam() == Format::vst2)
    {
        // FST knows none of the pin flags that pair channels into stereo buses: a VST 2 host
        // sees the two main inputs, the two side-chain inputs and the two outputs one by one.
        ASSERT_EQ (plugin->getTotalNumInputChannels(), 4);
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);
    }
    else
    {
        ASSERT_EQ (plugin->getMainBusNumInputChannels(), 2);
        ASSERT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    }

    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    const auto tone = testing_support::sine (48000.0, 1000.0, -6.0, 512);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, tone.data(), 512);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
    plugin->releaseResources();
}

// Compares the complete state the host sees, byte for byte, including what the format's wrapper
// adds. The second instance is fresh, so nothing carries over from the first except the blob.
TEST_P (BundleTest, StateRoundTripsThroughANewInstance)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    second->getStateInformation (again);
    EXPECT_EQ (state, again);
}

INSTANTIATE_TEST_SUITE_P (Formats, BundleTest, ::testing::ValuesIn (plugin_host::hostedFormats()),
                          [] (const auto& info) { return std::string (plugin_host::formatName (info.param)); });

#if EMBERWICK_HAS_LV2
// setenv changes the whole test process, replacing an earlier value, and the child that runCommand
// starts inherits it. If the tool cannot be started the exit code is -1, so the first check fails.
TEST (Lv2Bundle, Lv2infoFindsTheUriAndPorts)
{
    // lv2info searches LV2_PATH; point it at the built bundle's folder only.
    const auto bundleDir = juce::File (EMBERWICK_LV2_BUNDLE).getParentDirectory().getFullPathName();
    ::setenv ("LV2_PATH", bundleDir.toRawUTF8(), 1);
    int exitCode = 0;
    const auto info = plugin_host::runCommand ({ EMBERWICK_LV2INFO, EMBERWICK_LV2_URI }, exitCode);
    EXPECT_EQ (exitCode, 0) << info;
    EXPECT_TRUE (info.contains (EMBERWICK_LV2_URI)) << info;
    EXPECT_TRUE (info.contains ("Name:") && info.contains ("Emberwick")) << info;
    EXPECT_TRUE (info.contains ("http://lv2plug.in/ns/lv2core#AudioPort")) << info;
    EXPECT_TRUE (info.contains ("http://lv2plug.in/ns/lv2core#InputPort")) << info;
    EXPECT_TRUE (info.contains ("http://lv2plug.in/ns/lv2core#OutputPort")) << info;
}
#endif
