/*
 * Runs a preset manager against real files in a scratch folder and checks what loading, saving,
 * restoring and rescanning leave behind. The tests compare four things that must agree: the
 * processor's gain, the Curr_Preset record in its state, the manager's current preset and the
 * calls listeners received. Preset changes arrive within the call that causes them, while list
 * changes and chooser results are posted, so those tests pump messages before they look. A failed
 * load or save must leave all four untouched. Listeners live on the test's stack and are removed
 * before they go, unless the manager is destroyed first.
 */
#include "PresetTestSupport.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <sys/stat.h>

using testing_support::deliverPostedMessages;
using testing_support::pumpUntil;

namespace
{
// A file that can't be read gives an empty block, so comparing it with real content fails the
// test.
juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

// Reads through StateBlobReader and not plain JUCE, so a valid result also shows that the reader
// accepts what a save wrote. The type is the root type the reader is asked for.
juce::ValueTree treeInFile (const juce::File& f, const juce::String& type = "Test_state")
{
    const auto bytes = fileBytes (f);
    return ondrix::StateBlobReader::read (bytes.getData(), bytes.getSize(), juce::Identifier (type));
}

// Parameters are children with an "id" and a "value". A missing child or an invalid tree gives 0,
// so the tests expect gains other than 0.
float gainInTree (const juce::ValueTree& tree)
{
    return (float) tree.getChildWithProperty ("id", "gain")["value"];
}

// Builds a session or preset blob whose record names any path and category, whether or not such a
// file exists. The state is written out, read back as a tree, given the record and serialised
// again, so the processor's own state keeps its record.
juce::MemoryBlock blobWithCurrentPreset (PresetTestProcessor& processor, const juce::String& path, const juce::String& category, float gain)
{
    const auto bytes = processor.stateWithGain (gain);
    auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    auto record = tree.getOrCreateChildWithName ("Curr_Preset", nullptr);
    record.setProperty ("Curr_File", path, nullptr);
    record.setProperty ("Curr_Cat", category, nullptr);

    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

// Lists folders and hidden entries too, so a temporary file left behind by a save shows up as an
// extra name. Sorted because the order of a directory listing is not fixed.
std::vector<juce::String> fileNamesIn (const juce::File& folder)
{
    std::vector<juce::String> result;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        result.push_back (f.getFileName());
    std::sort (result.begin(), result.end());
    return result;
}
} // namespace

TEST_F (PresetTest, LoadAppliesTheFileAndRecordsItAsCurrent)
{
    // The gain of 8 differs from the processor's starting 5, so the check below can pass only if
    // the file was applied.
    const auto warm = writePreset ("Rock/Warm.ond", 8.0f);
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);

    EXPECT_TRUE (m.loadPreset (Preset (warm, "Rock")));

    EXPECT_FLOAT_EQ (processor->gain(), 8.0f);
    EXPECT_EQ (currentPresetRecord()["Curr_File"].toString(), warm.getFullPathName());
    EXPECT_EQ (currentPresetRecord()["Curr_Cat"].toString(), "Rock");
    EXPECT_EQ (m.getCurrentPreset().file, warm);

    const auto changes = listener.changesSoFar();
    ASSERT_GE (changes.size(), 2u); // the call inside addListener, then the load
    EXPECT_EQ (changes.back().file, warm);
    EXPECT_EQ (changes.back().category.toString(), "Rock");
    // The changes come on the thread that called addListener and loadPreset, with no messages
    // pumped in between.
    for (const auto& id : listener.changeThreadsSoFar())
        EXPECT_EQ (id, std::this_thread::get_id());
    m.removeListener (&listener);
}

TEST_F (PresetTest, LoadRecordsTheRealPathNotTheOneTheFileCarries)
{
    // The blob claims to be Other.ond in Jazz but is stored as Rock/Warm.ond. After the load the
    // record must hold the place the file was loaded from, or a later restore would look for the
    // wrong preset.
    const auto blob = blobWithCurrentPreset (*processor, "/somewhere/else/Other.ond", "Jazz", 3.0f);
    const auto warm = writeBytes ("Rock/Warm.ond", blob.getData(), blob.getSize());
    auto& m = makeManager();

    ASSERT_TRUE (m.loadPreset (Preset (warm, "Rock")));

    EXPECT_EQ (currentPresetRecord()["Curr_File"].toString(), warm.getFullPathName());
    EXPECT_EQ (currentPresetRecord()["Curr_Cat"].toString(), "Rock");
    EXPECT_EQ (m.getCurrentPreset().name.toString(), "Warm");
}

TEST_F (PresetTest, InstalledLoaderReceivesTheWholeFile)
{
    const auto warm = writePreset ("Rock/Warm.ond", 8.0f);
    auto& m = makeManager();
    juce::MemoryBlock received;
    m.presetLoader = [&] (const void* data, int size) { received = juce::MemoryBlock (data, (size_t) size); };

    ASSERT_TRUE (m.loadPreset (Preset (warm, "Rock")));

    EXPECT_EQ (received, fileBytes (warm));
    EXPECT_FLOAT_EQ (processor->gain(), 5.0f); // the loader, not the registry, applies it
}

TEST_F (PresetTest, ANewListenerHearsTheCurrentPresetAtOnce)
{
    // This load comes before any registration, so the two changes counted below stem from the two
    // addListener calls alone.
    const auto warm = writePreset ("Rock/Warm.ond");
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (Preset (warm, "Rock")));

    RecordingListener listener;
    m.addListener (&listener);
    m.addListener (&listener); // a second registration calls again but adds nothing

    const auto changes = listener.changesSoFar();
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0].file, warm);
    m.removeListener (&listener);
}

TEST_F (PresetTest, ListenersAreCalledInRegistrationOrder)
{
    // Each call is recorded as (kind, tag): 'c' presetChanged, 'l' presetListChanged.
    using Calls = std::vector<std::pair<char, int>>;
    struct Tagged : ondrix::PresetManager::PresetManagerListener
    {
        Tagged (int t, Calls& o) : tag (t), out (o) {}
        void presetChanged (const Preset&) override
        {
            out.emplace_back ('c', tag);
            // The pointer is cleared before removeListener runs, so the listener removes itself
            // once and later calls leave the manager alone.
            if (removeFrom != nullptr)
                std::exchange (removeFrom, nullptr)->removeListener (this);
        }
        void presetListChanged() override { out.emplace_back ('l', tag); }
        int tag;
        Calls& out;
        PresetManager* removeFrom = nullptr;
    };
    // A single load may announce the change more than once, so only the first round of three calls
    // is compared. The min keeps the range valid when fewer calls arrived, and the comparison then
    // fails normally.
    const auto firstThree = [] (const Calls& c) { return Calls (c.begin(), c.begin() + std::min<size_t> (3, c.size())); };
    const Calls changedInOrder { { 'c', 1 }, { 'c', 2 }, { 'c', 3 } };

    const auto a = writePreset ("Rock/A.ond");
    const auto b = writePreset ("Rock/B.ond");
    auto& m = makeManager();
    Calls calls;
    Tagged first (1, calls), second (2, calls), third (3, calls);
    m.addListener (&first);
    m.addListener (&second);
    m.addListener (&third);
    // Registering calls just the newcomer: 1, then 2, then 3. Had each registration called
    // everyone, the list would hold six entries.
    EXPECT_EQ (calls, changedInOrder);

    calls.clear();
    ASSERT_TRUE (m.loadPreset (Preset (a, "Rock")));
    EXPECT_EQ (firstThree (calls), changedInOrder);

    // The second removes itself while it is being called: the third is still called.
    second.removeFrom = &m;
    calls.clear();
    ASSERT_TRUE (m.loadPreset (Preset (a, "Rock")));
    EXPECT_EQ (firstThree (calls), changedInOrder);

    // The posted list change reaches the two that are left, in order.
    b.deleteFile();
    calls.clear();
    ASSERT_TRUE (m.loadPreset (Preset (a, "Rock")));
    // Listener 3 is the last in line, so once its call is in, listener 1 has had its turn and the
    // collected list changes are complete.
    ASSERT_TRUE (pumpUntil ([&] { return std::count (calls.begin(), calls.end(), std::make_pair ('l', 3)) > 0; }, 2000));
    Calls listChanges;
    // The load also put 'c' calls into the same vector, so they are filtered out before the exact
    // comparison. Tag 2 must be absent, since that listener removed itself during the previous
    // load.
    std::copy_if (calls.begin(), calls.end(), std::back_inserter (listChanges), [] (auto c) { return c.first == 'l'; });
    EXPECT_EQ (listChanges, (Calls { { 'l', 1 }, { 'l', 3 } }));
    m.removeListener (&first);
    m.removeListener (&third);
}

TEST_F (PresetTest, ListChangeIsPostedOnlyWhenTheScanChangedSomething)
{
    const auto a = writePreset ("Rock/A.ond");
    const auto b = writePreset ("Rock/B.ond");
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);

    ASSERT_TRUE (m.loadPreset (Preset (a, "Rock")));
    // Without delivering the queue first, a wrongly posted list change would still be waiting and
    // the zero below would prove nothing.
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (listener.listChanges, 0);

    b.deleteFile();
    ASSERT_TRUE (m.loadPreset (Preset (a, "Rock")));
    EXPECT_EQ (listener.listChanges, 0); // posted, not called on the loading thread
    EXPECT_TRUE (pumpUntil ([&] { return listener.listChanges > 0; }, 2000));
    EXPECT_EQ (listener.listChangesOnMessageThread.load(), listener.listChanges.load());
    EXPECT_EQ (names (m.getPresetsInCategory ("Rock")), (std::vector<std::string> { "A" }));
    m.removeListener (&listener);
}

// Restores sessions on a second thread, as a host may, and checks which preset the manager settles
// on. Two files share the name Warm, so the category in the record has to decide between them.
TEST_F (PresetTest, SessionRestoreFollowsItsRecordOnTheRestoringThread)
{
    const auto userWarm = writePreset ("User/Warm.ond");
    const auto rockWarm = writePreset ("Rock/Warm.ond");
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);

    struct Case { const char* path; const char* category; juce::File expectedFile; const char* expectedName; };
    // In the first case the recorded path does not exist here, so "Rock" and "Warm" lead to
    // rockWarm and not to its namesake in User. The second needs the name taken from a path with
    // backslashes. The third matches nothing and falls back to the default preset, which has an
    // empty file.
    const Case cases[] = {
        { "/old/machine/Presets/Rock/Warm.ond", "Rock", rockWarm, "Warm" },   // matched by category and name
        { "C:\\Users\\me\\Presets\\User\\Warm.ond", "User", userWarm, "Warm" }, // a path from another platform
        { "/old/machine/Presets/Rock/Gone.ond", "Rock", juce::File(), "Default Preset" },
    };

    for (const auto& c : cases)
    {
        const auto blob = blobWithCurrentPreset (*processor, c.path, c.category, 6.0f);
        std::thread::id hostThread;
        std::thread host ([&] { hostThread = std::this_thread::get_id(); processor->setStateInformation (blob.getData(), (int) blob.getSize()); });
        host.join();

        EXPECT_EQ (m.getCurrentPreset().file, c.expectedFile) << c.path;
        EXPECT_EQ (m.getCurrentPreset().name.toString(), c.expectedName) << c.path;
        // The id is written inside the thread and read after the join, so it is complete here. The
        // last change must carry it, showing that the restore called the listener directly and did
        // not post.
        EXPECT_EQ (listener.changeThreadsSoFar().back(), hostThread);
    }

    // A session without the record keeps the current preset.
    ASSERT_TRUE (m.loadPreset (Preset (rockWarm, "Rock")));
    const auto blob = processor->stateWithGain (1.0f);
    auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    // The last case left the default preset current and the load above made it rockWarm. With the
    // record taken out, the blob names no preset, so rockWarm must survive the restore.
    tree.removeChild (tree.getChildWithName ("Curr_Preset"), nullptr);
    juce::MemoryBlock withoutRecord;
    juce::MemoryOutputStream out (withoutRecord, false);
    tree.writeToStream (out);
    // The stream is still alive when the block is read below, and it can reserve more room than it
    // has written. Flushing trims the block to the bytes of the tree.
    out.flush();
    processor->setStateInformation (withoutRecord.getData(), (int) withoutRecord.getSize());
    EXPECT_EQ (m.getCurrentPreset().file, rockWarm);
    m.removeListener (&listener);
}

// A load without a usable file turns into a chooser request, which the test manager collects so
// that the test can answer it by hand.
TEST_F (PresetTest, MissingFileOpensTheLoadChooser)
{
    const auto gone = writePreset ("Rock/Gone.ond");
    const auto picked = writePreset ("Jazz/Picked.ond", 9.0f);
    auto& m = makeManager();
    gone.deleteFile();

    // True here although nothing has been loaded yet: opening the chooser counts as handling the
    // request. Saving without a file answers false in the same situation.
    EXPECT_TRUE (m.loadPreset (Preset (gone, "Rock")));
    ASSERT_EQ (m.chooserRequests.size(), 1u);
    EXPECT_EQ (m.chooserRequests[0].kind, TestPresetManager::ChooserKind::load);
    EXPECT_EQ (m.getChooserSettings (TestPresetManager::ChooserKind::load).title, "Choose preset...");
    EXPECT_EQ (m.getChooserSettings (TestPresetManager::ChooserKind::load).initialFile, root);

    // An empty file stands for cancel. The queue is delivered before checking, so a load posted by
    // mistake would have run and moved the gain away from 5.
    m.chooserRequests[0].onResult (juce::File()); // cancelled
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (m.getCurrentPreset().name, PresetManager::Invalid);
    EXPECT_FLOAT_EQ (processor->gain(), 5.0f);

    EXPECT_TRUE (m.loadPreset (Preset (juce::File(), PresetManager::Invalid))); // the default preset has no file
    ASSERT_EQ (m.chooserRequests.size(), 2u);
    // The result is acted on through a posted message, hence the wait. The category was never
    // passed in; it follows from the folder the picked file lies in.
    m.chooserRequests[1].onResult (picked);
    EXPECT_TRUE (pumpUntil ([&] { return m.getCurrentPreset().file == picked; }, 2000));
    EXPECT_EQ (m.getCurrentPreset().category.toString(), "Jazz");
    EXPECT_FLOAT_EQ (processor->gain(), 9.0f);
}

//==============================================================================
namespace
{
struct BadFile
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Creates the bad entry at the given path, which holds nothing yet when this is called.
    std::function<void (PresetTest&, const juce::File&)> make;
};

void writeRaw (const juce::File& f, const std::vector<uint8_t>& bytes)
{
    f.replaceWithData (bytes.data(), bytes.size());
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return { p, p + block.getSize() };
}

std::vector<BadFile> badFiles()
{
    // The entries fail at different stages: some are no regular file, one is too large, and others
    // open normally but hold no acceptable tree. Fifo matters for the order of checks, because
    // opening a pipe for reading would normally block until a writer appears, so a load that
    // opened it first would hang the test.
    return {
        { "Empty", [] (PresetTest&, const juce::File& f) { ASSERT_TRUE (f.create()); } },
        { "Garbage", [] (PresetTest&, const juce::File& f) { f.replaceWithText ("this is not a preset\n"); } },
        { "Truncated", [] (PresetTest&, const juce::File& f)
          {
              // Cutting 3 bytes leaves the beginning intact, so the damage shows only when the
              // reader gets to the end.
              auto bytes = bytesOf (PresetTestProcessor().stateWithGain (1.0f));
              bytes.resize (bytes.size() - 3);
              writeRaw (f, bytes);
          } },
        { "ForeignRootType", [] (PresetTest&, const juce::File& f)
          {
              // A well-formed tree that reads without error; just its root type differs from the
              // Test_state the processor uses.
              juce::ValueTree other ("Other_state");
              other.setProperty ("gain", 1.0, nullptr);
              juce::FileOutputStream out (f);
              other.writeToStream (out);
          } },
        { "CountBomb", [] (PresetTest&, const juce::File& f)
          { writeRaw (f, { 'T', 'e', 's', 't', '_', 's', 't', 'a', 't', 'e', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f }); } },
        { "DeepNesting", [] (PresetTest&, const juce::File& f)
          {
              // Each level: a type, no properties and a count of one child.
              std::vector<uint8_t> bytes { 'T', 'e', 's', 't', '_', 's', 't', 'a', 't', 'e', 0, 0, 1, 1 };
              // 50000 levels of 5 bytes each make about 250 KB, small for a file but deep enough
              // to exhaust the stack of a reader that recurses once per level.
              for (int i = 0; i < 50000; ++i)
                  bytes.insert (bytes.end(), { 'a', 0, 0, 1, 1 });
              // The innermost level has no children, which closes the chain properly and leaves
              // depth as the only thing wrong.
              bytes.insert (bytes.end(), { 'a', 0, 0, 0 });
              writeRaw (f, bytes);
          } },
        { "Oversized", [] (PresetTest&, const juce::File& f)
          {
              juce::ValueTree state ("Test_state");
              // The padding alone takes up maxBytes, so the type, the property name and the counts
              // push the file over the limit while the tree itself stays well formed.
              state.setProperty ("padding", juce::var (juce::MemoryBlock (ondrix::StateBlobReader::maxBytes, true)), nullptr);
              juce::FileOutputStream out (f);
              state.writeToStream (out);
          } },
        { "Directory", [] (PresetTest&, const juce::File& f) { f.createDirectory(); } },
        { "Fifo", [] (PresetTest&, const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
    };
}

// Joins the usual fixture with a parameter, so each bad file runs as a test of its own with a
// fresh manager and folder.
class PresetBadFile : public PresetTest, public ::testing::WithParamInterface<BadFile> {};
} // namespace

// A damaged or foreign file used to replace the state with an invalid tree, after which every
// save wrote an empty blob; JUCE's reader could also be made to exhaust memory or the stack.
TEST_P (PresetBadFile, LeavesEverythingAsItWas)
{
    const auto good = writePreset ("User/Good.ond", 8.0f);
    auto& m = makeManager();
    int loaderCalls = 0;
    // Counts the calls and still passes the data on, so the good preset really is applied. The
    // count must stay at 1, which shows that a bad file is turned away before the loader sees it.
    m.presetLoader = [&] (const void* data, int size) { ++loaderCalls; processor->manager.loadPresetState (data, size); };
    ASSERT_TRUE (m.loadPreset (Preset (good, "User")));
    // Registered after the good load, so the one change expected at the end is the call made by
    // addListener itself.
    RecordingListener listener;
    m.addListener (&listener);

    const auto bad = file ("User/Bad.ond");
    // A failed ASSERT inside make leaves only that lambda, and the test continues with whatever is
    // at the path.
    GetParam().make (*this, bad);
    const auto stateBefore = processor->currentState();

    EXPECT_FALSE (m.loadPreset (Preset (bad, "User")));

    EXPECT_EQ (loaderCalls, 1);
    EXPECT_FLOAT_EQ (processor->gain(), 8.0f);
    EXPECT_EQ (m.getCurrentPreset().file, good);
    EXPECT_EQ (currentPresetRecord()["Curr_File"].toString(), good.getFullPathName());
    EXPECT_EQ (listener.changesSoFar().size(), 1u);
    EXPECT_EQ (processor->currentState(), stateBefore);
    m.removeListener (&listener);
}

// Uses each entry's name in place of an index, so a failure reads as
// Files/PresetBadFile.LeavesEverythingAsItWas/Fifo.
INSTANTIATE_TEST_SUITE_P (Files, PresetBadFile, ::testing::ValuesIn (badFiles()),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (PresetTest, SaveWritesTheStateNamingItsOwnFile)
{
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);
    processor->manager.setValue ("gain", 3.0f);
    const auto saved = file ("User/Saved.ond");

    EXPECT_TRUE (m.savePreset (saved));

    const auto tree = treeInFile (saved);
    ASSERT_TRUE (tree.isValid());
    EXPECT_FLOAT_EQ (gainInTree (tree), 3.0f);
    // The record inside the file has to name the file being written, so it must be set in the
    // state before the bytes are produced. The category comes from the folder, User.
    EXPECT_EQ (tree.getChildWithName ("Curr_Preset")["Curr_File"].toString(), saved.getFullPathName());
    EXPECT_EQ (tree.getChildWithName ("Curr_Preset")["Curr_Cat"].toString(), "User");
    EXPECT_EQ (names (m.getPresetsInCategory ("User")), (std::vector<std::string> { "Saved" }));
    EXPECT_EQ (m.getCurrentPreset().file, saved);
    EXPECT_EQ (listener.changesSoFar().back().file, saved);
    // Saved.ond must be the only entry, so nothing used while writing may stay behind in the
    // folder.
    EXPECT_EQ (fileNamesIn (file ("User")), (std::vector<juce::String> { "Saved.ond" }));
    m.removeListener (&listener);
}

TEST_F (PresetTest, SaveReplacesAnExistingFile)
{
    const auto existing = writePreset ("Rock/Over.ond", 2.0f);
    auto& m = makeManager();
    // The file was written with 2 and the processor now has 9, so the gain read back tells old
    // content from new.
    processor->manager.setValue ("gain", 9.0f);

    EXPECT_TRUE (m.savePreset (existing));

    EXPECT_FLOAT_EQ (gainInTree (treeInFile (existing)), 9.0f);
    EXPECT_EQ (treeInFile (existing).getChildWithName ("Curr_Preset")["Curr_Cat"].toString(), "Rock");
    EXPECT_EQ (fileNamesIn (file ("Rock")), (std::vector<juce::String> { "Over.ond" }));
}

// A save used to delete the old file first and report success before the buffered data reached
// the disk, so a full disk left an empty file recorded as the current preset.
TEST_F (PresetTest, FailedWriteKeepsTheOldFileAndTheCurrentPreset)
{
    const auto good = writePreset ("User/Good.ond", 8.0f);
    const auto existing = writePreset ("User/Over.ond", 2.0f);
    auto& m = makeManager();
    ASSERT_TRUE (m.loadPreset (Preset (good, "User")));
    RecordingListener listener;
    m.addListener (&listener);
    const auto oldContent = fileBytes (existing);
    // A ValueTree is a handle to shared data. Without the copy this would follow later edits of
    // the record, and the comparison below would match it with itself.
    const auto recordBefore = currentPresetRecord().createCopy();

    // A file-size limit below the blob's size fails the write as a full disk would.
    bool saved = true;
    // Starts out true, so the check below passes only if savePreset ran and returned false. The
    // outer assertion covers the case where the limit could not be applied.
    ASSERT_TRUE (testing_support::withFileSizeLimit (16, [&] { saved = m.savePreset (existing); }));

    EXPECT_FALSE (saved);
    EXPECT_EQ (fileBytes (existing), oldContent);
    EXPECT_EQ (m.getCurrentPreset().file, good);
    EXPECT_TRUE (currentPresetRecord().isEquivalentTo (recordBefore));
    EXPECT_EQ (listener.changesSoFar().size(), 1u);
    EXPECT_EQ (fileNamesIn (file ("User")), (std::vector<juce::String> { "Good.ond", "Over.ond" }));
    m.removeListener (&listener);
}

TEST_F (PresetTest, SaveOntoAFolderFails)
{
    auto& m = makeManager();
    const auto folder = file ("User/Folder.ond");
    // The folder carries the preset extension, so its name alone does not give it away. The save
    // must neither replace nor delete it, and since nothing was loaded before, there must be no
    // record afterwards.
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_FALSE (m.savePreset (folder));

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (currentPresetRecord().isValid());
    EXPECT_EQ (m.getCurrentPreset().name, PresetManager::Invalid);
}

TEST_F (PresetTest, SaveWithoutAFileOpensTheSaveChooser)
{
    writePreset ("User/New Preset.ond");
    auto& m = makeManager();

    // False because nothing has been written yet; the save happens later, once the chooser
    // delivers a file.
    EXPECT_FALSE (m.savePreset (juce::File()));

    ASSERT_EQ (m.chooserRequests.size(), 1u);
    EXPECT_EQ (m.chooserRequests[0].kind, TestPresetManager::ChooserKind::save);
    const auto settings = m.getChooserSettings (TestPresetManager::ChooserKind::save);
    EXPECT_EQ (settings.title, "Choose output file location...");
    // User/New Preset.ond is already taken, so the suggestion moves on to the next free name, with
    // (2) added before the extension.
    EXPECT_EQ (settings.initialFile, file ("User/New Preset(2).ond"));
    EXPECT_EQ (settings.pattern, "*.ond");

    // The test creates no Mine folder itself, so the save has to cope with a folder that may be
    // missing.
    const auto picked = file ("Mine/Picked.ond");
    m.chooserRequests[0].onResult (picked);
    EXPECT_TRUE (pumpUntil ([&] { return m.getCurrentPreset().file == picked; }, 2000));
    EXPECT_TRUE (treeInFile (picked).isValid());
    EXPECT_EQ (m.getCurrentPreset().category.toString(), "Mine");
}

TEST_F (PresetTest, VanishedCurrentPresetIsDroppedAndMatchedByName)
{
    const auto userWarm = writePreset ("User/Warm.ond");
    const auto rockWarm = writePreset ("Rock/Warm.ond");
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);
    ASSERT_TRUE (m.loadPreset (Preset (rockWarm, "Rock")));

    rockWarm.deleteFile();
    // The catalogue is updated within this call, so Rock is gone from the categories at once.
    // Choosing a replacement is posted: the record asks for Warm in Rock, no such file is left,
    // and the Warm in User takes its place.
    m.rescanAndUpdate();

    EXPECT_EQ (m.getCategoryNames(), juce::StringArray ("User"));
    EXPECT_TRUE (pumpUntil ([&] { return m.getCurrentPreset().file == userWarm; }, 2000));
    EXPECT_GT (listener.listChanges, 0);
    EXPECT_EQ (currentPresetRecord()["Curr_Cat"].toString(), "User");
    m.removeListener (&listener);
}

TEST_F (PresetTest, PostedCallsDoNotReachADestroyedManager)
{
    const auto a = writePreset ("Rock/A.ond", 1.0f);
    const auto b = writePreset ("Rock/B.ond");
    auto& m = makeManager();
    RecordingListener listener;
    m.addListener (&listener);
    ASSERT_TRUE (m.loadPreset (Preset (b, "Rock")));

    b.deleteFile();
    m.rescanAndUpdate(); // posts the list change and the re-match
    m.loadPreset (Preset (juce::File(), PresetManager::Invalid));
    m.savePreset (juce::File());
    // The callbacks are copied because the requests belong to the manager and are destroyed with
    // it. Request 0 came from the load and request 1 from the save.
    auto loadResult = m.chooserRequests.at (0).onResult;
    auto saveResult = m.chooserRequests.at (1).onResult;
    // No messages have been pumped since the rescan, so its posted calls are still queued when the
    // manager dies. The reference m must not be used from here on.
    manager.reset();

    loadResult (a);
    saveResult (file ("User/Late.ond"));
    ASSERT_TRUE (deliverPostedMessages());

    EXPECT_EQ (listener.listChanges, 0);
    EXPECT_FALSE (file ("User/Late.ond").exists());
    // 7 is the gain B was written with by default. Had the late load result still worked, A would
    // have set it to 1.
    EXPECT_FLOAT_EQ (processor->gain(), 7.0f);
}
