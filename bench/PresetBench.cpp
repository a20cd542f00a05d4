// The preset library over a folder tree of presets, warm in the file cache: one step
// (incrementPreset: the choice, reading and checking the file, applying it through the parameter
// registry, the rescan of the folders and the notifications) and the rescan on its own
// (rescanAndUpdate: the walk and the check for files that have gone) and the walk alone (search),
// for 200 and 2,000 presets; the step also beside a folder holding as many empty folders as one
// walk visits at most (presets/step/2000/10000), where the walk stops at its limit.
// The presets lie in Factory, User and 18 more category folders; each holds the state of a
// processor with 47 parameters, as the plug-in has.

#include "PresetFiles.h"
#include "PresetManager.h"
#include "RegistryFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int numParameters = 47;

// A processor whose state blob is its parameter state tree, as the plug-in's is.
class BenchProcessor : public RegistryProcessor
{
public:
    BenchProcessor()
    {
        juce::Array<ondrix::ParamData> records;
        for (int i = 0; i < numParameters; ++i)
            records.add (makeFloat ("p" + juce::String (i), 0.0f, 100.0f, 50.0f));
        registerRecords (records);
    }

    void getStateInformation (juce::MemoryBlock& block) override
    {
        manager.writeHiddenValuesToState();
        juce::MemoryOutputStream out (block, false);
        manager.getValueTreeState()->copyState().writeToStream (out);
    }
};

// A scratch preset tree with the given number of presets, and as many more empty folders in a
// category folder, removed when it goes.
struct PresetTree
{
    explicit PresetTree (int numPresets, int numEmptyFolders = 0)
    {
        for (int i = 0; i < numEmptyFolders; ++i)
            root.getChildFile ("zz").getChildFile (juce::String (i)).createDirectory(); // walked last

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        const juce::StringArray folders { "Factory", "User" };
        for (int i = 0; i < numPresets; ++i)
        {
            const int slot = i % 20;
            const auto folder = slot < 2 ? folders[slot] : "Category " + juce::String (slot);
            const auto file = root.getChildFile (folder).getChildFile ("Preset " + juce::String (i) + ".ond");
            file.getParentDirectory().createDirectory();
            file.replaceWithData (state.getData(), state.getSize());
        }

        presets = std::make_unique<ondrix::PresetManager> (processor, processor.manager, root, ".ond", nullptr, "Default Preset");
    }

    ~PresetTree()
    {
        presets.reset();
        root.deleteRecursively();
    }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("emberwick-preset-bench", {});
    BenchProcessor processor;
    std::unique_ptr<ondrix::PresetManager> presets;
};

void pumpMessages()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (1);
}

void benchStep (benchmark::State& state)
{
    PresetTree tree ((int) state.range (0), (int) state.range (1));
    tree.presets->incrementPreset (true);
    pumpMessages();
    const int walksBefore = tree.presets->getFolderScanCount();

    for (auto _ : state)
        tree.presets->incrementPreset (true);

    state.counters["walks"] = benchmark::Counter ((double) (tree.presets->getFolderScanCount() - walksBefore), benchmark::Counter::kAvgIterations);
}

void benchRescan (benchmark::State& state)
{
    PresetTree tree ((int) state.range (0));

    for (auto _ : state)
        tree.presets->rescanAndUpdate();
}

void benchWalk (benchmark::State& state)
{
    PresetTree tree ((int) state.range (0));

    for (auto _ : state)
        benchmark::DoNotOptimize (tree.presets->search());
}
} // namespace

BENCHMARK (benchStep)->Name ("presets/step")->Args ({ 200, 0 })->Args ({ 2000, 0 })->Args ({ 2000, ondrix::PresetFiles::maxFolders })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (benchRescan)->Name ("presets/rescan")->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (benchWalk)->Name ("presets/walk")->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond)->UseRealTime();
