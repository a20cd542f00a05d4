#include "InBetweenValues.h"
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using plugin_host::Format;

namespace
{
std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    return testing_support::normalisedValues (instance.getParameters());
}

struct InBetweenRestoreHostTest : ::testing::TestWithParam<Format>
{
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = plugin_host::load (GetParam(), 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            if (GetParam() == Format::lv2)
                instance->enableAllBuses();
            instance->prepareToPlay (48000.0, 512);
        }
        return instance;
    }

    void deliver (juce::AudioPluginInstance& instance) { plugin_host::deliverParameters (GetParam(), instance); }

    void set (juce::AudioPluginInstance& instance, const std::vector<float>& values)
    {
        for (int i = 0; i < instance.getParameters().size(); ++i)
            instance.getParameters()[i]->setValue (values[(size_t) i]);
        deliver (instance);
    }
};
} // namespace

// A host leaves every parameter between the values it can take, saves, and restores that state
// into the same instance: on its UI thread (the plug-in's message thread on Windows) and, for
// LV2, on another thread. Every parameter must then read what it reads in a new instance
// restored from the same state.
TEST_P (InBetweenRestoreHostTest, ARestoreLeavesTheValuesOfANewInstance)
{
    auto live = load();
    ASSERT_NE (live, nullptr);
    juce::Random random (263);
    const auto hostValues = testing_support::inBetweenValues (live->getParameters(), random);
    set (*live, hostValues);
    juce::MemoryBlock state;
    live->getStateInformation (state);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    deliver (*fresh);
    const auto expected = valuesOf (*fresh);

    enum class Thread { ui, other };
    std::vector<Thread> threads { Thread::ui };
    // JUCE's VST3 hosting restores on the message thread only.
    if (GetParam() == Format::lv2)
        threads.push_back (Thread::other);

    for (const auto thread : threads)
    {
        SCOPED_TRACE (thread == Thread::ui ? "restored on the UI thread" : "restored on another thread");
        set (*live, hostValues);
        // What the restore has to mend: the host's in-between values differ from a new instance's.
        EXPECT_NE (valuesOf (*live), expected);
        if (thread == Thread::ui)
            live->setStateInformation (state.getData(), (int) state.getSize());
        else
            std::thread ([&] { live->setStateInformation (state.getData(), (int) state.getSize()); }).join();
        deliver (*live);

        juce::StringArray mismatches;
        const auto values = valuesOf (*live);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != expected[i])
                mismatches.add (live->getParameters()[(int) i]->getName (100) + " " + juce::String (values[i], 6) + " (new instance "
                                + juce::String (expected[i], 6) + ")");
        EXPECT_TRUE (mismatches.isEmpty()) << mismatches.size() << " mismatches:\n" << mismatches.joinIntoString ("\n");
    }
    live->releaseResources();
    fresh->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, InBetweenRestoreHostTest, ::testing::ValuesIn (plugin_host::hostedFormats()),
                          [] (const auto& info) { return juce::String (plugin_host::formatName (info.param)).toStdString(); });
