#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

namespace
{
// Runs once, inside the swap of a restored tree: when the swap takes over the restored editor
// scale, or when it replaces the whole tree.
struct InsideTheSwap : juce::ValueTree::Listener
{
    std::function<void()> action;

    void run()
    {
        if (auto fn = std::exchange (action, nullptr))
            fn();
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property.toString() == "scale_fac_id")
            run();
    }
    void valueTreeRedirected (juce::ValueTree&) override { run(); }
};
} // namespace

// A host restores on its own thread and goes on automating at once (LV2 hosts do both before the
// next block); the message thread swaps the restored tree in meanwhile. The host's changes win.
TEST (SessionStateSwapConcurrent, HostChangesMadeWhileTheRestoredTreeIsSwappedInSurvive)
{
    struct Change
    {
        const char* id;
        float value;
    };
    const Change changes[] = { { "duck_key", 1.0f }, { "sidechain_duck", 100.0f }, { "Mix", 37.0f } };

    OndrixAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    {
        auto withScale = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
        withScale.setProperty ("scale_fac_id", 1.25, nullptr);
        juce::MemoryOutputStream out (blob, false);
        withScale.writeToStream (out);
    }
    std::thread ([&] { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }).join();

    auto& tree = processor.parameterManager.getValueTreeState()->state;
    InsideTheSwap inside;
    tree.addListener (&inside);
    inside.action = [&]
    {
        std::thread ([&]
        {
            for (const auto& c : changes)
            {
                auto* p = processor.parameterManager.getParam (c.id);
                p->setValueNotifyingHost (p->convertTo0to1 (c.value));
            }
        }).join();
    };

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return inside.action == nullptr; }, 2000));
    testing_support::pumpMessages (5);
    tree.removeListener (&inside);

    for (const auto& c : changes)
        EXPECT_FLOAT_EQ (processor.parameterManager.getValue (c.id), c.value) << c.id;
}
