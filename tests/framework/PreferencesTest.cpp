#include "PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace
{
using testing_support::pumpUntil;

const juce::Identifier volume { "volume" };

juce::ValueTree initialTree()
{
    juce::ValueTree tree (prefsType);
    tree.setProperty (volume, 3, nullptr);
    return tree;
}

struct PreferencesTest : ::testing::Test
{
    juce::File folder = freshPrefsFolder();
    juce::File file = folder.getChildFile ("sub").getChildFile ("settings.prefs");
};

TEST_F (PreferencesTest, MissingFileIsCreatedWithTheInitialTree)
{
    ondrix::Preferences prefs (file, prefsType, initialTree(), false);

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (readStored (file).isEquivalentTo (initialTree()));
    EXPECT_EQ (prefs.getFile(), file);
}

TEST_F (PreferencesTest, StoredTreeReplacesTheInitialOneAndOtherTypesAreIgnored)
{
    file.getParentDirectory().createDirectory();
    auto stored = initialTree();
    stored.setProperty (volume, 9, nullptr);
    writeFromOutside (file, stored);

    ondrix::Preferences prefs (file, prefsType, initialTree(), false);
    EXPECT_EQ ((int) prefs.getProperty (volume), 9);

    juce::ValueTree other ("SomethingElse");
    other.setProperty (volume, 1, nullptr);
    writeFromOutside (file, other);
    EXPECT_FALSE (prefs.load());
    EXPECT_EQ ((int) prefs.getProperty (volume), 9);
    EXPECT_TRUE (readStored (file).hasType ("SomethingElse")); // not rewritten until the tree changes

    file.replaceWithText ("not a tree");
    EXPECT_FALSE (prefs.load());
    EXPECT_EQ ((int) prefs.getProperty (volume), 9);
}

TEST_F (PreferencesTest, WithoutAThreadEveryChangeIsWrittenAtOnce)
{
    ondrix::Preferences prefs (file, prefsType, initialTree(), false);

    for (int v : { 4, 5 })
    {
        prefs.setProperty (volume, v);
        EXPECT_EQ ((int) readStored (file)[volume], v);
    }

    prefs.update ([] (juce::ValueTree& tree) { tree.appendChild (juce::ValueTree ("Recent"), nullptr); });
    EXPECT_TRUE (readStored (file).getChildWithName ("Recent").isValid());
}

TEST_F (PreferencesTest, BackgroundThreadSavesAChange)
{
    ondrix::Preferences prefs (file, prefsType, initialTree());

    prefs.setProperty (volume, 7);

    EXPECT_TRUE (pumpUntil ([&] { return (int) readStored (file)[volume] == 7; }, 3000));
    EXPECT_EQ ((int) prefs.getProperty (volume), 7); // the store's own write is not read back as a change
}

TEST_F (PreferencesTest, FileChangedOutsideIsReadBack)
{
    ondrix::Preferences prefs (file, prefsType, initialTree());
    auto changed = initialTree();
    changed.setProperty (volume, 11, nullptr);

    writeFromOutside (file, changed);

    EXPECT_TRUE (pumpUntil ([&] { return (int) prefs.getProperty (volume) == 11; }, 3000));
    EXPECT_TRUE (prefs.getTreeCopy().isEquivalentTo (changed));
}

// The read-back is hooked where it replaces the tree, after the file was read: a second write
// from outside lands there, before the slice is over, and must still be read back.
TEST_F (PreferencesTest, WriteFromOutsideDuringAReadBackIsReadBackToo)
{
    struct WriteOnRedirect : juce::ValueTree::Listener
    {
        std::function<void()> action;
        void valueTreeRedirected (juce::ValueTree&) override
        {
            if (auto a = std::exchange (action, nullptr))
                a();
        }
    };

    auto first = initialTree();
    first.setProperty (volume, 11, nullptr);
    auto second = initialTree();
    second.setProperty (volume, 12, nullptr);

    WriteOnRedirect hook; // outlives the store's tree
    hook.action = [&] { writeFromOutside (file, second, 10.0); };
    ondrix::Preferences prefs (file, prefsType, initialTree());
    prefs.update ([&] (juce::ValueTree& tree) { tree.addListener (&hook); });

    writeFromOutside (file, first);

    EXPECT_TRUE (pumpUntil ([&] { return (int) prefs.getProperty (volume) == 12; }, 3000))
        << "holds " << (int) prefs.getProperty (volume);
    EXPECT_FALSE (hook.action); // the hook did run inside the read-back
}

TEST_F (PreferencesTest, PendingChangeIsWrittenOnDestruction)
{
    auto prefs = std::make_unique<ondrix::Preferences> (file, prefsType, initialTree());
    prefs->setProperty (volume, 5);
    ASSERT_TRUE (pumpUntil ([&] { return (int) readStored (file)[volume] == 5; }, 3000));

    // A slice has just written; the next is up to half a second away.
    prefs->setProperty (volume, 6);
    prefs.reset();

    EXPECT_EQ ((int) readStored (file)[volume], 6);
}

TEST_F (PreferencesTest, WriteReplacesTheFileInsteadOfRewritingItInPlace)
{
    ondrix::Preferences prefs (file, prefsType, initialTree(), false);
    juce::FileInputStream reader (file); // another instance in the middle of reading the old file
    ASSERT_TRUE (reader.openedOk());

    prefs.setProperty (volume, 8);

    EXPECT_TRUE (juce::ValueTree::readFromStream (reader).isEquivalentTo (initialTree()));
    EXPECT_EQ ((int) readStored (file)[volume], 8);
    EXPECT_EQ (folder.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary left behind
}

// A preferences file that is a link (say into a synchronised folder) stays a link: the write
// goes to the file it leads to, and nothing is left beside either.
TEST_F (PreferencesTest, WriteThroughALinkKeepsTheLink)
{
    struct Case
    {
        const char* what;
        std::vector<juce::String> hops; // link targets, from the file on
    };
    const Case cases[] = {
        { "an absolute link", { "@real/settings.prefs" } },
        { "a relative link", { "../real/settings.prefs" } },
        { "a link to a link", { "other.prefs", "../real/settings.prefs" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto sub = folder.getChildFile ("sub"), real = folder.getChildFile ("real");
        sub.deleteRecursively();
        real.deleteRecursively();
        ASSERT_TRUE (sub.createDirectory() && real.createDirectory());
        const auto target = real.getChildFile ("settings.prefs");
        writeFromOutside (target, initialTree());

        auto link = file;
        for (auto hop : c.hops)
        {
            hop = hop.replace ("@", folder.getFullPathName() + "/");
            ASSERT_EQ (::symlink (hop.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
            link = link.getSiblingFile (hop);
        }

        for (const bool withThread : { false, true })
        {
            ondrix::Preferences prefs (file, prefsType, initialTree(), withThread);
            prefs.setProperty (volume, withThread ? 21 : 20);
            EXPECT_TRUE (pumpUntil ([&] { return (int) readStored (target)[volume] == (withThread ? 21 : 20); }, 3000));
        }

        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (file.getLinkedTarget().getFileName(), c.hops.size() == 1 ? "settings.prefs" : "other.prefs");
        EXPECT_EQ (sub.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), (int) c.hops.size());
        EXPECT_EQ (real.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    }
}

// A writable file in a folder that takes no new files has no room for a temporary beside it; it
// is rewritten in place, and a short write still fails. Where permissions do not bite (root), a
// name at the length limit leaves no room for the temporary's longer name instead.
TEST_F (PreferencesTest, FileInAFolderThatTakesNoNewFilesIsRewrittenInPlace)
{
    const auto sub = folder.getChildFile ("sub");
    const auto setWritable = [&] (bool writable)
    {
        return ::chmod (sub.getFullPathName().toRawUTF8(), writable ? 0755 : 0555) == 0;
    };
    ASSERT_TRUE (sub.createDirectory() && setWritable (false));
    const bool permissionsBite = ! sub.getChildFile ("probe").create().wasOk();
    sub.getChildFile ("probe").deleteFile();
    ASSERT_TRUE (setWritable (true));

    const auto target = permissionsBite ? file : sub.getChildFile (juce::String::repeatedString ("p", NAME_MAX - 6) + ".prefs");
    {
        RecordingPreferences prefs (target, prefsType, initialTree(), false); // creates the file
        ASSERT_TRUE (target.existsAsFile());
        prefs.setReportWriteError (true);
        ASSERT_TRUE (setWritable (false));

        prefs.setProperty (volume, 4);
        EXPECT_EQ ((int) readStored (target)[volume], 4);
        EXPECT_TRUE (prefs.save());

        bool saved = true;
        ASSERT_TRUE (testing_support::withFileSizeLimit (64, [&]
        {
            prefs.setProperty ("name", juce::String::repeatedString ("x", 500));
            saved = prefs.save();
        }));
        EXPECT_FALSE (saved);
        EXPECT_TRUE (pumpUntil ([&] { return prefs.reports.size() == 1; }, 3000));
    }
    EXPECT_EQ (sub.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (setWritable (true));
}

// A file that is a folder cannot be written: the write reports failure, once until asked again,
// on the message thread, whichever thread wrote. (The default report is a JUCE message box,
// which the headless display of the tests cannot show.)
TEST_F (PreferencesTest, FailedWriteIsReportedOnceOnTheMessageThread)
{
    const auto expected = ondrix::Preferences::writeErrorTitle + "|" + ondrix::Preferences::writeErrorMessage (file);

    for (const bool withThread : { false, true })
    {
        SCOPED_TRACE (withThread ? "background thread" : "no thread");
        file.deleteRecursively();
        file.createDirectory();

        RecordingPreferences prefs (file, prefsType, initialTree(), withThread); // its first write fails
        EXPECT_TRUE (prefs.reports.isEmpty()); // posted, never shown from inside the failing call
        EXPECT_TRUE (pumpUntil ([&] { return prefs.reports.size() == 1; }, 3000));

        prefs.setProperty (volume, 1);
        EXPECT_FALSE (prefs.save());
        ASSERT_TRUE (testing_support::deliverPostedMessages());
        EXPECT_EQ (prefs.reports.size(), 1);

        prefs.setReportWriteError (true);
        prefs.setProperty (volume, 2); // written by the background thread when there is one
        EXPECT_TRUE (pumpUntil ([&] { return prefs.reports.size() == 2; }, 3000));
        EXPECT_EQ (prefs.reports, juce::StringArray (expected, expected));
        EXPECT_TRUE (prefs.onMessageThread);
        EXPECT_TRUE (file.isDirectory());
    }
}
// Under a file-size limit the stream accepts the whole tree and writes only part of it without
// reporting an error: the write must still fail, report it, and leave the old file in place.
TEST_F (PreferencesTest, ShortWriteFailsAndKeepsTheOldFile)
{
    RecordingPreferences prefs (file, prefsType, initialTree(), false);
    ASSERT_TRUE (readStored (file).isEquivalentTo (initialTree()));
    const auto oldSize = file.getSize();
    const auto longText = juce::String::repeatedString ("x", 500);

    bool saved = true;
    ASSERT_TRUE (testing_support::withFileSizeLimit (64, [&]
    {
        prefs.setProperty ("name", longText); // written at once, without a thread
        saved = prefs.save();
    }));

    EXPECT_FALSE (saved);
    EXPECT_EQ (file.getSize(), oldSize);
    EXPECT_TRUE (readStored (file).isEquivalentTo (initialTree()));
    EXPECT_EQ (folder.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (pumpUntil ([&] { return prefs.reports.size() == 1; }, 3000));

    // Without the limit the same tree is written whole.
    EXPECT_TRUE (prefs.save());
    EXPECT_EQ (readStored (file)["name"].toString(), longText);
}

// A file that is no regular file is never read: a pipe would block the reader until someone
// writes to it, a link to an endless device would be read until memory runs out.
TEST_F (PreferencesTest, SpecialFilesAreNotRead)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "a pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "a link to /dev/zero", [] (const juce::File& f) { return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file));

        std::atomic<bool> done { false };
        std::unique_ptr<RecordingPreferences> prefs;
        std::thread reader ([&]
        {
            prefs = std::make_unique<RecordingPreferences> (file, prefsType, initialTree(), false);
            done = true;
        });

        const bool returned = pumpUntil ([&] { return done.load(); }, 5000);
        EXPECT_TRUE (returned);
        if (! returned)
        {
            // Let a reader stuck on the pipe see its end, so the test fails instead of hanging.
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY);
            if (fd >= 0)
                ::close (fd);
        }
        reader.join();

        EXPECT_TRUE (prefs->getTreeCopy().isEquivalentTo (initialTree()));
        EXPECT_FALSE (prefs->load());
        prefs.reset();
    }
}
} // namespace
