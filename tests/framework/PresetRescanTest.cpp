#include "PresetFiles.h"
#include "PresetTestSupport.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

using testing_support::pumpMessages;
using testing_support::pumpUntil;

namespace
{
juce::MemoryBlock blobNaming (PresetTestProcessor& processor, const juce::File& preset, const juce::String& category)
{
    const auto bytes = processor.stateWithGain (3.0f);
    auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    auto record = tree.getOrCreateChildWithName (ondrix::PresetManager::CurrentPresetTreeId, nullptr);
    record.setProperty (ondrix::PresetManager::CurrentPresetFileId, preset.getFullPathName(), nullptr);
    record.setProperty (ondrix::PresetManager::CurrentPresetCatId, category, nullptr);

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}
} // namespace

// The record is announced twice per change; the folders are walked once for it, whichever
// way the current preset changes, and not at all when nothing changes.
TEST_F (PresetTest, EachChangeOfTheCurrentPresetWalksTheFoldersOnce)
{
    const auto a = writePreset ("Rock/A.ond");
    const auto b = writePreset ("Rock/B.ond");
    const auto garbage = writeBytes ("Rock/Garbage.ond", "not a state", 11);
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int walks;
    };
    const Case cases[] = {
        { "load a listed preset", [&] { EXPECT_TRUE (m.loadPreset (Preset (a, "Rock"))); }, 1 },
        { "step", [&] { m.incrementPreset (true); }, 1 },
        { "save", [&] { EXPECT_TRUE (m.savePreset (file ("User/Saved.ond"))); }, 1 },
        { "load a file the catalogue lacks", [&] { EXPECT_TRUE (m.loadPreset (Preset (writePreset ("Jazz/Later.ond"), "Jazz"))); }, 1 },
        { "record the current preset", [&] { m.setCurrentPreset (b, "Rock"); }, 1 },
        { "restore a session", [&] { const auto blob = blobNaming (*processor, a, "Rock");
                                     processor->setStateInformation (blob.getData(), (int) blob.getSize()); }, 1 },
        { "rescan", [&] { m.rescanAndUpdate(); }, 1 },
        { "load a file that holds no state", [&] { EXPECT_FALSE (m.loadPreset (Preset (garbage, "Rock"))); }, 0 },
    };

    for (const auto& c : cases)
    {
        const auto before = m.getFolderScanCount();
        c.act();
        EXPECT_EQ (m.getFolderScanCount() - before, c.walks) << c.what;
    }

    EXPECT_EQ (names (m.getPresetsInCategory ("Jazz")), (std::vector<std::string> { "Later" }));
    EXPECT_EQ (names (m.getPresetsInCategory ("User")), (std::vector<std::string> { "Saved" }));
    m.removeListener (&listener);
}

// A change on the host's thread (a session restore) rescans there, while the list change
// reaches the listeners later, on the message thread.
TEST_F (PresetTest, ListChangeAfterAHostThreadChangeArrivesOnTheMessageThread)
{
    const auto a = writePreset ("Rock/A.ond");
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);
    pumpMessages (20);

    writePreset ("User/Copied.ond");
    const auto blob = blobNaming (*processor, a, "Rock");
    std::thread host ([&] { processor->setStateInformation (blob.getData(), (int) blob.getSize()); });
    host.join();

    EXPECT_EQ (names (m.getPresetsInCategory ("User")), (std::vector<std::string> { "Copied" }));
    EXPECT_EQ (listener.listChanges, 0);
    EXPECT_TRUE (pumpUntil ([&] { return listener.listChanges > 0; }, 2000));
    EXPECT_EQ (listener.listChangesOnMessageThread.load(), listener.listChanges.load());
    m.removeListener (&listener);
}

// Each change walks, so the walk's bounds matter on every load: a folder holding more folders
// than one walk visits hides what lies behind it, and costs one bounded walk per change. A saved
// file is listed all the same, and kept while its file exists.
TEST_F (PresetTest, ChangesWalkNoFurtherThanTheFolderLimit)
{
    writePreset ("Alpha/Early.ond");
    for (int i = 0; i < ondrix::PresetFiles::maxFolders; ++i)
        ASSERT_TRUE (file ("Big/" + std::to_string (i)).createDirectory());
    writePreset ("Zed/Late.ond");
    auto& m = makeManager();
    EXPECT_EQ (m.getCategoryNames(), juce::StringArray ({ "User", "Alpha" }));

    const auto copied = writePreset ("Alpha/Copied.ond");
    ASSERT_TRUE (m.loadPreset (Preset (copied, "Alpha")));
    EXPECT_EQ (names (m.getPresetsInCategory ("Alpha")), (std::vector<std::string> { "Copied", "Early" }));
    EXPECT_EQ (m.getCategoryNames(), juce::StringArray ({ "User", "Alpha" }));

    ASSERT_TRUE (m.savePreset (file ("User/Saved.ond")));
    EXPECT_EQ (names (m.getPresetsInCategory ("User")), (std::vector<std::string> { "Saved" }));
    EXPECT_EQ (m.getCurrentPreset().file, file ("User/Saved.ond"));

    // Not met by the walk, but still there: the next change keeps it.
    ASSERT_TRUE (m.loadPreset (Preset (file ("Alpha/Early.ond"), "Alpha")));
    EXPECT_EQ (names (m.getPresetsInCategory ("User")), (std::vector<std::string> { "Saved" }));
}
