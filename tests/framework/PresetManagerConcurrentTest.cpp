/*
 * Runs the preset manager from several threads at once: building instances, reading the catalogue
 * during rescans, and restoring sessions while listeners come and go. In the last two tests a
 * second thread loops until the test thread sets done. That thread uses locals by reference, so it
 * must be joined before they go out of scope.
 */
#include "PresetTestSupport.h"

#include <array>

class PresetManagerConcurrent : public PresetTest {};

// Hosts build instances on several threads at once; every constructor used to write the shared
// default preset name without a lock.
TEST_F (PresetManagerConcurrent, Construction)
{
    writePreset ("Rock/A.ond");
    std::array<std::unique_ptr<PresetTestProcessor>, 4> processors;
    // The processors are built one after another on the test thread, so only the managers'
    // constructors overlap.
    for (auto& p : processors)
        p = std::make_unique<PresetTestProcessor>();

    std::vector<std::thread> threads;
    std::atomic<int> ready { 0 };
    std::atomic<int> categoriesSeen { 0 };
    for (auto& p : processors)
        threads.emplace_back ([&, proc = p.get()]
        {
            ++ready;
            // Each thread counts itself in and spins until all four are there, so that the
            // constructors start as close together as possible.
            while (ready < (int) processors.size()) {}
            for (int i = 0; i < 5; ++i)
            {
                PresetManager m (*proc, proc->manager, root, ".ond", nullptr, "Default Preset");
                categoriesSeen += m.getNumCategories();
                EXPECT_EQ (PresetManager::getDefaultPresetName(), "Default Preset");
            }
        });

    for (auto& t : threads)
        t.join();

    // Four threads build five managers each, and each sees two categories, Rock and the User
    // category that is listed even when empty: 40 in all.
    EXPECT_EQ (categoriesSeen, 4 * 5 * 2);
}

TEST_F (PresetManagerConcurrent, ReadsDuringRescans)
{
    for (int i = 0; i < 10; ++i)
        writePreset ("Rock/P" + std::to_string (i) + ".ond");
    auto& m = makeManager();

    std::atomic<bool> done { false };
    std::thread reader ([&]
    {
        while (! done)
        {
            const auto all = m.getPresetsInCategory (PresetManager::AllCat);
            for (const auto& p : all)
                EXPECT_FALSE (p.name.isNull());
            m.findMatchingPreset (Preset (juce::File(), "Rock"));
            m.getCategoryNames();
            m.getNumCategories();
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        // The names cycle through J0, J1 and J2. Jazz appears with the first rescan and vanishes
        // with the second, so the reader meets a catalogue that keeps changing.
        const auto f = writePreset ("Jazz/J" + std::to_string (round % 3) + ".ond");
        m.rescanAndUpdate();
        f.deleteFile();
        m.rescanAndUpdate();
    }

    done = true;
    reader.join();
    testing_support::pumpMessages (20);
    EXPECT_EQ (m.getCategoryNames(), juce::StringArray ("User", "Rock"));
}

// presetChanged arrives on the host's thread during a session restore; a listener removed on
// the message thread must never be called after its removal returns.
TEST_F (PresetManagerConcurrent, RestoreDuringListenerRemoval)
{
    const auto warm = writePreset ("Rock/Warm.ond");
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (Preset (warm, "Rock")));
    // Taken after the load, so the blob carries Warm's record and each restore leads back to the
    // same preset.
    const auto blob = processor->currentState();

    struct GuardedListener : RecordingListener
    {
        std::atomic<bool> removed { false };
        std::atomic<int> callsAfterRemoval { 0 };
        void presetChanged (const Preset& p) override
        {
            // The flag is set once removeListener has returned, so a call that sees it has come
            // too late.
            if (removed)
                ++callsAfterRemoval;
            RecordingListener::presetChanged (p);
        }
    };

    std::atomic<bool> done { false };
    std::thread host ([&]
    {
        while (! done)
            processor->setStateInformation (blob.getData(), (int) blob.getSize());
    });

    int failures = 0;
    for (int round = 0; round < 200; ++round)
    {
        GuardedListener listener;
        m.addListener (&listener);
        m.removeListener (&listener);
        listener.removed = true;
        // Gives the host thread a chance to make such a late call before the count is read and the
        // listener is destroyed.
        std::this_thread::yield();
        failures += listener.callsAfterRemoval;
    }

    done = true;
    host.join();
    testing_support::pumpMessages (20);
    EXPECT_EQ (failures, 0);
    EXPECT_EQ (m.getCurrentPreset().file, warm);
}
