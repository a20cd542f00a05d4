#include "InBetweenValues.h"
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using plugin_host::Format;

namespace
{
std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    return testing_support::normalisedValues (instance.getParameters());
}

// The names of the host's parameters whose values differ from the expected ones. Only a switch's
// side counts here; that a restore leaves exactly a new instance's values is the in-between
// restore test's.
juce::StringArray differing (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
{
    juce::StringArray names;
    const auto values = valuesOf (instance);
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* p = instance.getParameters()[(int) i];
        const bool isSwitch = p->isBoolean() || p->getNumSteps() == 2;
        const bool same = isSwitch ? (values[i] >= 0.5f) == (expected[i] >= 0.5f)
                                   : std::abs (values[i] - expected[i]) <= 1.0e-4f;
        if (! same)
            names.add (p->getName (100));
    }
    return names;
}

// The ids whose values in the plug-in's own blob differ from those in the expected blob.
juce::StringArray differingInBlob (const juce::MemoryBlock& blob, const juce::MemoryBlock& expected)
{
    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    const auto wanted = juce::ValueTree::readFromData (expected.getData(), expected.getSize());
    juce::StringArray ids;
    for (const auto& child : wanted)
    {
        if (! child.hasType ("PARAM"))
            continue;
        const auto id = child["id"].toString();
        const auto value = (double) child["value"];
        const auto actual = tree.getChildWithProperty ("id", id);
        if (! actual.isValid() || std::abs ((double) actual["value"] - value) > 1.0e-4 * std::max (1.0, std::abs (value)))
            ids.add (id);
    }
    return ids;
}

struct StateRestoreHostTest : ::testing::TestWithParam<Format>
{
    void deliver (juce::AudioPluginInstance& instance) { plugin_host::deliverParameters (GetParam(), instance); }
};
} // namespace

// As pluginval checks state restoration: every parameter is set to a random value from a host
// thread, then an earlier state is restored on the host's UI thread; the values must be the
// earlier ones when the call returns, in the host's parameters and in the plug-in's own state.
// Over many rounds, so that what the plug-in does on its own message thread after a restore
// meets the next round's changes.
TEST_P (StateRestoreHostTest, ARestoreOnTheUiThreadWinsOverRandomValuesSetFromAHostThread)
{
    juce::String error;
    auto instance = plugin_host::load (GetParam(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    if (GetParam() == Format::lv2)
        instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);

    juce::Random random (1234);
    for (auto* p : instance->getParameters())
        p->setValue (random.nextFloat());
    deliver (*instance);

    juce::MemoryBlock earlier;
    instance->getStateInformation (earlier);
    instance->setStateInformation (earlier.getData(), (int) earlier.getSize());
    const auto expected = valuesOf (*instance);
    const auto expectedBlob = plugin_host::pluginBlobOf (GetParam(), *instance);
    ASSERT_GT (expectedBlob.getSize(), 0u);

    juce::StringArray failures;
    for (int round = 0; round < 60; ++round)
    {
        std::thread ([&]
        {
            juce::Random r (round);
            for (auto* p : instance->getParameters())
                p->setValue (r.nextFloat());
        }).join();
        deliver (*instance);

        instance->setStateInformation (earlier.getData(), (int) earlier.getSize());
        if (GetParam() == Format::vst3)
            if (const auto names = differing (*instance, expected); ! names.isEmpty())
                failures.add ("round " + juce::String (round) + ", host: " + names.joinIntoString (", "));
        // Taking the state is also what pluginval does next.
        if (const auto ids = differingInBlob (plugin_host::pluginBlobOf (GetParam(), *instance), expectedBlob); ! ids.isEmpty())
            failures.add ("round " + juce::String (round) + ", plug-in: " + ids.joinIntoString (", "));
    }
    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRestoreHostTest, ::testing::ValuesIn (plugin_host::hostedFormats()),
                          [] (const auto& info) { return juce::String (plugin_host::formatName (info.param)).toStdString(); });
