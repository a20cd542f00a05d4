/*
 * Writes preset files into a scratch folder, builds a preset manager over it and checks the
 * catalogue that results: which category a file falls into, how categories and names are ordered,
 * and which files are left out. Files are written before the manager is made, because the scan
 * runs in its constructor; later changes on disk need rescanAndUpdate. A table of layouts covers
 * the sorting rules through catalogueOf, which flattens a manager into plain standard containers.
 * The remaining tests use the same catalogue to look up presets by category and name and to step
 * through them.
 */
#include "PresetTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Catalogue = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A set of files relative to the preset root and the whole catalogue they must produce.
struct Layout
{
    // Becomes the suffix of the generated test name, so it must be unique and use only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> files;
    Catalogue expected; // categories in catalogue order, each with its presets in order
};

// Gives F1/F2/.../F12/deep.ond. The expected category is F3, which is the tenth folder counting
// upwards from the file, not the top folder F1 as it would be for a shallower path.
std::string twelveDeep()
{
    std::string path;
    for (int i = 1; i <= 12; ++i)
        path += "F" + std::to_string (i) + "/";
    return path + "deep.ond";
}

std::vector<Layout> layouts()
{
    // "User" appears in every row, even with no presets, because that category exists from the
    // start. All, Factory and User come first in that order where present; the others follow
    // case-sensitively, so "Zebra" precedes "ambient". Inside a category "Default Preset" leads
    // and the remaining names sort the same way: Add, Bright, add.
    return {
        { "EmptyRoot", {}, { { "User", {} } } },
        { "RootAndUserFolderAreUser", { "Loose.ond", "User/Mine.ond" }, { { "User", { "Loose", "Mine" } } } },
        { "FirstFolderNamesTheCategory", { "Rock/Heavy/Riff.ond", "Rock/Clean.ond" }, { { "User", {} }, { "Rock", { "Clean", "Riff" } } } },
        { "MoreThanTenFoldersDeep", { twelveDeep() }, { { "User", {} }, { "F3", { "deep" } } } },
        { "CaseSensitiveCategoryOrder",
          { "Zebra/z.ond", "ambient/a.ond", "Ambient/A.ond", "User/u.ond", "Factory/f.ond" },
          { { "Factory", { "f" } }, { "User", { "u" } }, { "Ambient", { "A" } }, { "Zebra", { "z" } }, { "ambient", { "a" } } } },
        { "DefaultPresetFirstThenCaseSensitiveNames",
          { "Rock/Bright.ond", "Rock/Default Preset.ond", "Rock/Add.ond", "Rock/add.ond" },
          { { "User", {} }, { "Rock", { "Default Preset", "Add", "Bright", "add" } } } },
        { "OtherExtensionsAndEmptyFoldersSkipped",
          { "Empty/readme.txt", "Rock/x.ond.bak", "Rock/Keep.ond", "Lonely/.hidden/Found.ond" },
          { { "User", {} }, { "Lonely", { "Found" } }, { "Rock", { "Keep" } } } },
        { "OnlyTheLastExtensionGoes", { "User/a.b.ond" }, { { "User", { "a.b" } } } },
        { "AllFolderComesFirst", { "All/z.ond", "Rock/a.ond" }, { { "All", { "a", "z" } }, { "User", {} }, { "Rock", { "a" } } } },
        { "FirstFileOfANameWins", { "Rock/Same.ond", "Rock/old/Same.ond" }, { { "User", {} }, { "Rock", { "Same" } } } },
    };
}

// Joins the fixture's scratch folder and manager with a Layout parameter, so each row runs as its
// own test.
class PresetLayout : public PresetTest, public ::testing::WithParamInterface<Layout> {};

// Keeps the manager's order for categories and presets, so comparing the result with an expected
// catalogue checks order as well as content. An empty category yields an empty list and is not
// dropped.
Catalogue catalogueOf (const ondrix::PresetManager& m)
{
    Catalogue result;
    for (const auto& category : m.getCategoryNames())
    {
        std::vector<std::string> presets;
        for (const auto& p : m.getPresetsInCategory (category))
            presets.push_back (p.name.toString().toStdString());
        result.emplace_back (category.toStdString(), presets);
    }
    return result;
}
} // namespace

TEST_P (PresetLayout, SortsFilesIntoCategories)
{
    for (const auto& f : GetParam().files)
        writePreset (f);

    const auto& m = makeManager();

    // Compares everything at once, so an extra category or preset fails just as a missing one
    // does.
    EXPECT_EQ (catalogueOf (m), GetParam().expected);
    EXPECT_EQ (m.getNumCategories(), (int) GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P (Layouts, PresetLayout, ::testing::ValuesIn (layouts()),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PresetTest, CreatesTheUserFolder)
{
    // The root holds no files here, so the folder can only come from making the manager.
    makeManager();
    EXPECT_TRUE (file ("User").isDirectory());
}

TEST_F (PresetTest, TheFirstFileOfANameIsListedUntilItGoes)
{
    const auto first = writePreset ("Rock/Same.ond");
    const auto second = writePreset ("Rock/old/Same.ond");
    auto& m = makeManager();
    // Both files would be Rock/Same, since subfolders do not form categories of their own. Only
    // one entry is kept, and it is the file nearer to the category folder.
    ASSERT_EQ (m.getPresetsInCategory ("Rock")[0].file, first);

    first.deleteFile();
    m.rescanAndUpdate(); // drops the entry
    // The second pass is needed: the name is still taken while the first pass runs, so the other
    // file is listed only after the stale entry has gone.
    m.rescanAndUpdate(); // finds the other file

    const auto presets = m.getPresetsInCategory ("Rock");
    ASSERT_EQ (presets.size(), 1);
    EXPECT_EQ (presets[0].file, second);
}

TEST_F (PresetTest, AllListsEveryPresetByName)
{
    for (auto f : { "Rock/Default Preset.ond", "Rock/b.ond", "User/C.ond", "Factory/a.ond", "Jazz/C.ond" })
        writePreset (f);
    const auto& m = makeManager();

    // The list is available although no "All" folder exists. Two presets named C stay separate
    // because they belong to different categories, and "Default Preset" gets no special place
    // here: it sorts by name between C and a.
    EXPECT_EQ (names (m.getPresetsInCategory (PresetManager::AllCat)),
               (std::vector<std::string> { "C", "C", "Default Preset", "a", "b" }));
    // An unknown category gives an empty list, not an error.
    EXPECT_TRUE (m.getPresetsInCategory ("Nothing").isEmpty());
}

TEST_F (PresetTest, CategoryComparatorSortsNamesAsTheCatalogue)
{
    // Mixes the three fixed names with names that differ only in case, so both the fixed order and
    // the case-sensitive rule have to hold.
    juce::StringArray cats { "zz", "User", "All", "Zz", "Factory", "Ambient" };
    PresetManager::CustomComparator comparator;
    cats.strings.sort (comparator);
    EXPECT_EQ (cats.joinIntoString (","), "All,Factory,User,Ambient,Zz,zz");
}

TEST_F (PresetTest, CategoryOfLocation)
{
    // None of the files below is created, so the category has to come from the path alone. A file
    // directly in the root counts as "User".
    const auto& m = makeManager();
    struct Case { juce::File file; const char* category; };
    const Case cases[] = {
        { file ("Loose.ond"), "User" },
        { file ("Rock/x.ond"), "Rock" },
        { file ("Rock/Heavy/x.ond"), "Rock" },
        { file (twelveDeep()), "F3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (m.getCatFromLocation (c.file).toString(), c.category) << c.file.getFullPathName();
}

// A link loop used to make every construction hang, since the scan runs in the constructor.
TEST_F (PresetTest, ScanSurvivesLinkLoopsAndListsRegularFilesOnly)
{
    writePreset ("Loop/Real.ond");
    writePreset ("Linked/Target.ond");
    // Three ways to loop: a relative link to the parent, an absolute link to the root and a link
    // to the folder itself.
    ASSERT_EQ (::symlink ("..", file ("Loop/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (root.getFullPathName().toRawUTF8(), file ("Loop/root").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", file ("Loop/self").getFullPathName().toRawUTF8()), 0);
    // A link to a regular file is listed under its own name and in the folder that holds the link,
    // so this becomes Loop/Link while Linked/Target remains.
    ASSERT_EQ (::symlink (file ("Linked/Target.ond").getFullPathName().toRawUTF8(), file ("Loop/Link.ond").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("missing.ond", file ("Loop/Dangling.ond").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (file ("Loop/Pipe.ond").getFullPathName().toRawUTF8(), 0600), 0);
    // A folder with the preset extension is not a preset itself, but it is still searched, which
    // is why Inside is expected below.
    ASSERT_TRUE (file ("Loop/Folder.ond").createDirectory());
    writePreset ("Loop/Folder.ond/Inside.ond");

    const auto& m = makeManager();

    EXPECT_EQ (names (m.getPresetsInCategory ("Loop")), (std::vector<std::string> { "Inside", "Link", "Real" }));
    EXPECT_EQ (names (m.getPresetsInCategory ("Linked")), (std::vector<std::string> { "Target" }));
    // Loop, Linked and the empty User. A link followed as though it were a folder of its own must
    // not add another.
    EXPECT_EQ (m.getNumCategories(), 3);
}

TEST_F (PresetTest, FilterKeepsFilesOut)
{
    writePreset ("Rock/keep.ond");
    writePreset ("Rock/drop.ond");
    // Built directly so that a filter can be passed in; a file is kept when the filter returns
    // true.
    PresetManager m (*processor, processor->manager, root, ".ond",
                     [] (const juce::File& f) { return f.getFileName() != "drop.ond"; }, "Default Preset");

    EXPECT_EQ (names (m.getPresetsInCategory ("Rock")), (std::vector<std::string> { "keep" }));
}

// A match on category and name wins. Otherwise the name alone decides, and with several candidates
// the first category in catalogue order is taken, so "Warm" asked for in Jazz gives the one in
// User, which sorts before Rock.
TEST_F (PresetTest, Matching)
{
    const auto userWarm = writePreset ("User/Warm.ond");
    const auto rockWarm = writePreset ("Rock/Warm.ond");
    const auto rockCrunch = writePreset ("Rock/Crunch.ond");
    const auto& m = makeManager();

    struct Case { const char* category; const char* name; juce::File expectedFile; const char* expectedCategory; };
    const Case cases[] = {
        { "Rock", "Warm", rockWarm, "Rock" },            // category and name
        { "Jazz", "Warm", userWarm, "User" },            // name alone, first category in order
        { "User", "Crunch", rockCrunch, "Rock" },        // name alone, other category
        { "Rock", "Nothing", juce::File(), "Default Preset" },
    };

    for (const auto& c : cases)
    {
        // The path handed in never matters, only the category and the name.
        const Preset wanted (root.getChildFile ("stale").getChildFile (juce::String (c.name) + ".ond"), juce::Identifier (c.category));
        const auto found = m.findMatchingPreset (wanted);
        EXPECT_EQ (found.file, c.expectedFile) << c.category << "/" << c.name;
        EXPECT_EQ (found.category.toString(), c.expectedCategory) << c.category << "/" << c.name;
        // A miss is marked in three ways: no file, the category "Default Preset" and the Invalid
        // name.
        if (c.expectedFile == juce::File())
        {
            EXPECT_EQ (found.name, PresetManager::Invalid);
        }
    }
}

TEST_F (PresetTest, SteppingWrapsAndSkipsEmptyCategories)
{
    writePreset ("Factory/A.ond");
    writePreset ("Factory/B.ond");
    writePreset ("Rock/C.ond"); // "User" stays empty between them
    auto& m = makeManager();

    struct Step { bool next; const char* expected; };
    // The order is A, B, C, with the empty User category passed over between B and C. Forward from
    // C wraps to A, and the first step back from A wraps to C.
    const Step steps[] = {
        { true, "A" },  // from the default preset: the first preset, either way
        { true, "B" }, { true, "C" }, { true, "A" },
        { false, "C" }, { false, "B" }, { false, "A" },
    };

    for (const auto& step : steps)
    {
        m.incrementPreset (step.next);
        EXPECT_EQ (m.getCurrentPreset().name.toString(), step.expected) << (step.next ? "next" : "previous");
    }
}

// Stepping back from the default does not wrap to the end: with A and B in the catalogue it gives
// A, not B.
TEST_F (PresetTest, SteppingBackFromTheDefaultPresetGivesTheFirstPreset)
{
    writePreset ("Rock/B.ond");
    writePreset ("Rock/A.ond");
    auto& m = makeManager();

    m.incrementPreset (false);
    EXPECT_EQ (m.getCurrentPreset().name.toString(), "A");
}

TEST_F (PresetTest, SteppingInAnEmptyCatalogueDoesNothing)
{
    auto& m = makeManager();

    // The only category is the empty User one, so skipping empty categories has to end without
    // finding a preset, in both directions.
    m.incrementPreset (true);
    m.incrementPreset (false);

    EXPECT_EQ (m.getCurrentPreset().name, PresetManager::Invalid);
    EXPECT_TRUE (m.chooserRequests.empty());
    // Nothing was chosen, so no current preset may have been recorded either.
    EXPECT_FALSE (currentPresetRecord().isValid());
}
