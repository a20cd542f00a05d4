/*
 * Gives preset tests a scratch folder, a processor with a small parameter state, and a manager
 * over both. Files are made from copies of the processor's state with a chosen gain, so loading
 * one has a visible effect. Presets the first scan should find must be written before makeManager
 * is called. RecordingListener collects what the manager reports, and TestPresetManager holds back
 * the choosers so that a test can answer them itself.
 */
#pragma once

#include "PresetManager.h"
#include "RegistryFixture.h"
#include "StateBlobReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace juce
{
// GoogleTest finds these by the argument's namespace, so they must stay in juce to make failed
// comparisons readable.
inline void PrintTo (const File& f, std::ostream* os) { *os << '"' << f.getFullPathName() << '"'; }
inline void PrintTo (const Identifier& id, std::ostream* os) { *os << '"' << id.toString() << '"'; }
} // namespace juce

// A processor whose state blob is its parameter state tree, as the plug-in's is.
class PresetTestProcessor : public RegistryProcessor
{
public:
    PresetTestProcessor()
    {
        // Both parameters start at 5, so a test that reads 5 knows that no preset has been
        // applied.
        registerRecords ({ makeFloat ("gain", 0.0f, 10.0f, 5.0f), makeFloat ("tone", 0.0f, 10.0f, 5.0f) });
    }

    void getStateInformation (juce::MemoryBlock& block) override
    {
        // Hidden values are put into the tree first, otherwise the copy below would lack their
        // current settings.
        manager.writeHiddenValuesToState();
        juce::MemoryOutputStream out (block, false);
        manager.valueTreeState->copyState().writeToStream (out);
    }

    void setStateInformation (const void* data, int size) override
    {
        const auto tree = ondrix::StateBlobReader::read (data, (size_t) size, juce::Identifier (manager.getStateType()));
        // A blob the reader refuses leaves the state as it was, since replacing it with an invalid
        // tree would lose the parameters.
        if (tree.isValid())
            manager.valueTreeState->replaceState (tree);
    }

    juce::MemoryBlock stateWithGain (float gain)
    {
        auto tree = manager.valueTreeState->copyState();
        // Works on a copy, so making a blob for a file does not change the processor's own gain.
        tree.getChildWithProperty ("id", "gain").setProperty ("value", gain, nullptr);
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        tree.writeToStream (out);
        return block;
    }

    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock block;
        getStateInformation (block);
        return block;
    }

    float gain() const { return manager.getValue ("gain"); }
};

// Records every notification and the thread it arrived on.
class RecordingListener : public ondrix::PresetManager::PresetManagerListener
{
public:
    using Preset = ondrix::PresetManager::Preset;

    void presetChanged (const Preset& preset) override
    {
        // A session restore calls this on the host's thread while the test may be reading, so both
        // lists are guarded and grow together: entry i of one belongs to entry i of the other.
        const std::lock_guard<std::mutex> lock (mutex);
        changes.push_back (preset);
        changeThreads.push_back (std::this_thread::get_id());
    }

    void presetListChanged() override
    {
        // Counted before listChanges, so a test that waits for listChanges to rise finds this
        // counter already up to date.
        listChangesOnMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 1 : 0;
        ++listChanges;
    }

    std::vector<Preset> changesSoFar() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Returns a copy, so the caller can look through it without holding the lock.
        return changes;
    }

    std::vector<std::thread::id> changeThreadsSoFar() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return changeThreads;
    }

    std::atomic<int> listChanges { 0 };
    std::atomic<int> listChangesOnMessageThread { 0 };

private:
    mutable std::mutex mutex;
    std::vector<Preset> changes;
    std::vector<std::thread::id> changeThreads;
};

// A preset manager whose choosers are recorded instead of shown.
class TestPresetManager : public ondrix::PresetManager
{
public:
    using PresetManager::PresetManager;
    using PresetManager::ChooserKind;
    using PresetManager::getChooserSettings;

    // One chooser the manager asked for. A test plays the user by calling onResult with a file, or
    // with an empty one to cancel.
    struct Request
    {
        ChooserKind kind;
        std::function<void (const juce::File&)> onResult;
    };

    std::vector<Request> chooserRequests;

protected:
    void launchChooser (ChooserKind kind, std::function<void (const juce::File&)> onResult) override
    {
        // Only stores the callback. It runs when the test calls it, so loadPreset or savePreset
        // has already returned by then.
        chooserRequests.push_back ({ kind, std::move (onResult) });
    }
};

// A fresh preset root per test, a processor, and the manager made on demand (it scans the
// folder tree when it is built).
class PresetTest : public ::testing::Test
{
protected:
    using Preset = ondrix::PresetManager::Preset;
    using PresetManager = ondrix::PresetManager;

    void SetUp() override
    {
        // Picks a name that is not in use, so files left by another run cannot end up in this
        // test's scan.
        root = testing_support::scratchHome().getChildFile ("presets").getNonexistentChildFile ("root", {});
        ASSERT_TRUE (root.createDirectory());
        processor = std::make_unique<PresetTestProcessor>();
    }

    void TearDown() override
    {
        // The manager was built on the processor and its state, so it goes first, and the folder
        // is deleted once neither is left.
        manager.reset();
        processor.reset();
        root.deleteRecursively();
    }

    TestPresetManager& makeManager()
    {
        // A second call replaces the manager, and references returned earlier are then no longer
        // valid.
        manager = std::make_unique<TestPresetManager> (*processor, processor->manager, root, ".ond", nullptr, "Default Preset");
        return *manager;
    }

    juce::File file (const std::string& relativePath) const { return root.getChildFile (juce::String (relativePath)); }

    juce::File writeBytes (const std::string& relativePath, const void* data, size_t size) const
    {
        const auto f = file (relativePath);
        // The parent folder doubles as the category: writing "Rock/Warm.ond" creates Rock if
        // needed.
        f.getParentDirectory().createDirectory();
        f.replaceWithData (data, size);
        return f;
    }

    // The default gain of 7 differs from the processor's initial 5, so even a preset written
    // without a gain can be seen to load.
    juce::File writePreset (const std::string& relativePath, float gain = 7.0f) const
    {
        const auto blob = processor->stateWithGain (gain);
        return writeBytes (relativePath, blob.getData(), blob.getSize());
    }

    juce::ValueTree currentPresetRecord() const
    {
        // Returns a handle to the live state, invalid while no preset has been recorded. Take a
        // copy to compare it with a later state.
        return processor->manager.valueTreeState->state.getChildWithName (PresetManager::CurrentPresetTreeId);
    }

    static std::vector<std::string> names (const juce::Array<Preset>& presets)
    {
        std::vector<std::string> result;
        for (const auto& p : presets)
            result.push_back (p.name.toString().toStdString());
        return result;
    }

    juce::File root;
    std::unique_ptr<PresetTestProcessor> processor;
    std::unique_ptr<TestPresetManager> manager;
};
