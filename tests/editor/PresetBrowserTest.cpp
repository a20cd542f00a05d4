/*
 * Drives the preset bar and the browser window with simulated clicks, pointer moves and direct
 * library calls, then compares the lists, the shown name and the loaded file. The fixture puts
 * both components into a plain parent and connects them to one processor's preset library, so a
 * change made through one must show in the other. A load started on the test's own thread is
 * visible as soon as the call returns. Changes from another thread, and category updates after a
 * rescan, arrive as posted messages, so those tests run the message loop before checking.
 */
#include "PresetUiTestSupport.h"

#include "PluginLookAndFeel.h"
#include "PresetCombo.h"
#include "PresetWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace
{
using presetui_test::UiTestProcessor;
using Preset = ondrix::PresetManager::Preset;
using PresetListComp = PresetWindow::PresetModel::PresetListComp;

// Keeps the order of the presets, so comparing the result with a list of names checks the sorting
// as well.
juce::StringArray namesOf (const juce::Array<Preset>& presets)
{
    juce::StringArray names;
    for (const auto& p : presets)
        names.add (p.name.toString());
    return names;
}

// Runs a call on another thread, as a host restoring a session does, and fails instead of
// hanging if the call waits for the message thread (which is blocked here meanwhile).
void onHostThread (std::function<void()> call)
{
    // The async policy forces a real second thread; a deferred call would run on this one and
    // prove nothing about threads.
    auto done = std::async (std::launch::async, std::move (call));
    ASSERT_EQ (done.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "a listener blocked";
    // Rethrows an exception thrown by the call, which would otherwise go unnoticed.
    done.get();
}

// The order of the members matters: the window's initialiser needs the processor, and the bar's
// needs the window and the closer, so each is declared after what it uses.
class BrowserFixture : public testing::Test
{
protected:
    BrowserFixture()
    {
        editor.setLookAndFeel (&lnf);
        editor.setBounds (0, 0, 830, 429);
        // addChildComponent leaves a component hidden, so the closer and the window start
        // invisible while the bar is shown.
        editor.addChildComponent (closer);
        closer.setBounds (editor.getLocalBounds());
        editor.addChildComponent (*window);
        // The window has the bar's left edge and width, and starts 8 pixels below the bar's bottom
        // edge at 47 + 30 = 77.
        window->setBounds (218, 85, 390, 300);
        editor.addAndMakeVisible (*combo);
        combo->setBounds (218, 47, 390, 30);
    }

    ~BrowserFixture() override
    {
        // The bar was built with a reference to the window, so it goes first. Both are gone before
        // the parent lets go of the look and feel.
        combo.reset();
        window.reset();
        editor.setLookAndFeel (nullptr);
    }

    ondrix::PresetManager& presets() { return *processor.presets; }
    // Paths are relative to the processor's root and carry no extension: "Factory/Warm" becomes
    // Factory/Warm.ond.
    juce::File presetFile (const juce::String& path) const { return processor.root.getChildFile (path + ".ond"); }
    Preset presetAt (const juce::String& path, const juce::String& category) const { return Preset (presetFile (path), category); }

    juce::String selectedCategory()
    {
        return window->getCategoryModel().getCategoryName (window->getCategoryList().getSelectedRow());
    }

    juce::StringArray listedPresets() { return namesOf (window->getPresetModel().getPresets()); }

    juce::String selectedPreset()
    {
        const auto row = window->getPresetList().getSelectedRow();
        // The row is -1 when nothing is selected, which is reported as an empty name.
        return row < 0 ? juce::String() : listedPresets()[row];
    }

    // Selecting the row makes the preset list follow before this returns, so tests may read the
    // new presets directly. An unknown name gives index -1 and fails here, leaving the selection
    // as it was.
    void chooseCategory (const juce::String& name)
    {
        const auto row = window->getCategoryModel().getCachedCategories().indexOf (name);
        ASSERT_GE (row, 0) << name;
        window->getCategoryList().selectRow (row);
    }

    void clickPresetRow (int row)
    {
        // A list box has components for the rows in view, and a row without one gives null; the
        // assertion below catches that before the click.
        auto* comp = dynamic_cast<PresetListComp*> (window->getPresetList().getComponentForRowNumber (row));
        ASSERT_NE (comp, nullptr) << "row " << row;
        comp->mouseDown (presetui_test::mouseEventAt (*comp, comp->getLocalBounds().getCentre().toFloat()));
    }

    void clickBar (float x)
    {
        // The height is fixed at the middle of the 30-pixel bar, so x alone decides which part is
        // hit.
        combo->mouseDown (presetui_test::mouseEventAt (*combo, { x, 15.0f }));
    }

    UiTestProcessor processor { presetui_test::freshFolder ("browser"),
                                { "Factory/Bright", "Factory/Warm", "User/Mine", "Zeta/Z1", "Zeta/Z2" } };
    PluginLookAndFeel lnf;
    juce::Component editor, closer;
    std::unique_ptr<PresetWindow> window = std::make_unique<PresetWindow> (presets());
    std::unique_ptr<PresetCombo> combo = std::make_unique<PresetCombo> (presets(), *window, closer);
};

TEST (PresetBrowserCategories, ListedOnceInCategoryOrder)
{
    struct Case
    {
        juce::StringArray tree;
        juce::StringArray categories;
    };
    // "User" is listed even when the folder is empty, and a file outside any category folder, such
    // as "Loose", adds no category. "All", "Factory" and "User" come ahead of the other names,
    // which are sorted with capitals first: "Zeta" before "beta".
    const Case cases[] = {
        { {}, { "User" } },
        { { "Zeta/z", "User/u", "Factory/f", "Alpha/a", "beta/b", "Loose" }, { "Factory", "User", "Alpha", "Zeta", "beta" } },
        { { "All/x", "Factory/f" }, { "All", "Factory", "User" } },
    };

    for (const auto& c : cases)
    {
        UiTestProcessor processor (presetui_test::freshFolder ("categories"), c.tree);
        PresetWindow window (*processor.presets);
        window.setBounds (0, 0, 390, 300);
        EXPECT_EQ (window.getCategoryModel().getCachedCategories(), c.categories);
        EXPECT_EQ (window.getCategoryModel().getNumRows(), c.categories.size());
    }
}

TEST (PresetBrowserPresets, DefaultPresetFirstThenByName)
{
    UiTestProcessor processor (presetui_test::freshFolder ("order"), { "Factory/beta", "Factory/Alpha", "Factory/Default Preset" });
    PresetWindow window (*processor.presets);
    window.getPresetModel().setCategory ("Factory");
    // By name alone "Alpha" would come first; the default preset is placed ahead of it.
    EXPECT_EQ (namesOf (window.getPresetModel().getPresets()), juce::StringArray ({ "Default Preset", "Alpha", "beta" }));
}

TEST_F (BrowserFixture, ListsAreLaidOutInTwoColumnsOfThirteenRows)
{
    // The columns fill the window's width, 144 + 246 = 390, and its height below a 12-pixel top
    // margin. At 22 pixels a row, 288 pixels hold 13 whole rows.
    EXPECT_EQ (window->getCategoryList().getBounds(), juce::Rectangle<int> (0, 12, 144, 288));
    EXPECT_EQ (window->getPresetList().getBounds(), juce::Rectangle<int> (144, 12, 246, 288));
    EXPECT_EQ (window->getCategoryList().getRowHeight(), 22);
    EXPECT_EQ (window->getPresetList().getRowHeight(), 22);
}

TEST_F (BrowserFixture, AClickLoadsThePresetAndEverythingFollows)
{
    EXPECT_EQ (combo->getShownName(), "default preset");

    chooseCategory ("Factory");
    ASSERT_EQ (listedPresets(), juce::StringArray ({ "Bright", "Warm" }));
    // The current preset is not in this category, so choosing the category must neither highlight
    // nor load anything.
    EXPECT_EQ (selectedPreset(), "");

    clickPresetRow (1);
    EXPECT_EQ (presets().getCurrentPreset().file, presetFile ("Factory/Warm"));
    EXPECT_EQ (combo->getShownName(), "warm");
    EXPECT_EQ (selectedCategory(), "Factory");
    EXPECT_EQ (selectedPreset(), "Warm");

    // A category that does not hold the current preset lists its presets, none highlighted.
    chooseCategory ("Zeta");
    EXPECT_EQ (listedPresets(), juce::StringArray ({ "Z1", "Z2" }));
    EXPECT_EQ (selectedPreset(), "");
}

TEST_F (BrowserFixture, SteppingWrapsRoundAndTheListsFollow)
{
    // Starts on the last preset of the last category, so that the first step forward has to wrap.
    presets().loadPreset (presetAt ("Zeta/Z2", "Zeta"));
    EXPECT_EQ (selectedCategory(), "Zeta");
    EXPECT_EQ (selectedPreset(), "Z2");

    struct Step
    {
        bool next;
        juce::String category, preset;
    };
    // Each step continues from the one before. The categories run Factory, User, Zeta, so the last
    // step back from Z1 crosses into User and lands on its single preset.
    const Step steps[] = {
        { true, "Factory", "Bright" }, // past the last preset of the last category
        { false, "Zeta", "Z2" },       // and back
        { false, "Zeta", "Z1" },
        { false, "User", "Mine" },
    };

    for (const auto& step : steps)
    {
        presets().incrementPreset (step.next);
        EXPECT_EQ (selectedCategory(), step.category);
        EXPECT_EQ (selectedPreset(), step.preset);
        EXPECT_EQ (combo->getShownName(), step.preset.toLowerCase());
    }
}

TEST_F (BrowserFixture, ADeletedFileDisappearsOnRescan)
{
    presets().loadPreset (presetAt ("Factory/Warm", "Factory"));
    ASSERT_EQ (listedPresets(), juce::StringArray ({ "Bright", "Warm" }));

    ASSERT_TRUE (presetFile ("Factory/Bright").deleteFile());
    ASSERT_TRUE (presetFile ("Zeta/Z1").deleteFile());
    ASSERT_TRUE (presetFile ("Zeta/Z2").deleteFile());
    // The list has not been refreshed since the deletions, so row 1 is still Warm. Clicking it
    // loads the preset and also triggers the rescan.
    clickPresetRow (1);

    EXPECT_EQ (listedPresets(), juce::StringArray ({ "Warm" }));
    EXPECT_EQ (selectedPreset(), "Warm");
    // The preset list is already right after the click, but the categories are updated by a posted
    // message. Zeta has lost both its files and drops out.
    EXPECT_TRUE (testing_support::pumpUntil (
        [&] { return window->getCategoryModel().getCachedCategories() == juce::StringArray ({ "Factory", "User" }); },
        2000));
    EXPECT_EQ (window->getCategoryList().getModel()->getNumRows(), 2);
}

TEST_F (BrowserFixture, FilesCopiedIntoTheFoldersAppearAfterAClick)
{
    chooseCategory ("Factory");
    ASSERT_EQ (listedPresets(), juce::StringArray ({ "Bright", "Warm" }));

    processor.writePresetFile ("Factory/Copied");
    processor.writePresetFile ("User/Copied Too");
    ASSERT_TRUE (presetFile ("User/Mine").deleteFile());
    // The files were changed behind the library's back; this click on Bright is what makes it look
    // at the folders again.
    clickPresetRow (0);

    EXPECT_EQ (presets().getCurrentPreset().file, presetFile ("Factory/Bright"));
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return listedPresets() == juce::StringArray ({ "Bright", "Copied", "Warm" }); }, 2000))
        << listedPresets().joinIntoString (", ");
    chooseCategory ("User");
    EXPECT_EQ (listedPresets(), juce::StringArray ({ "Copied Too" })) << listedPresets().joinIntoString (", ");
}

TEST_F (BrowserFixture, CategoryRowsAndNamesComeFromOneCache)
{
    auto& model = window->getCategoryModel();
    // A row count taken from the library and names taken from the cache would disagree between a
    // rescan and its update, leaving rows with empty names.
    const auto rowsAndNamesAgree = [&]
    {
        const auto rows = model.getNumRows();
        for (int row = 0; row < rows; ++row)
            if (model.getCategoryName (row).isEmpty())
                return false;
        return rows == model.getCachedCategories().size();
    };

    struct Case
    {
        juce::StringArray added, removed;
        juce::StringArray afterUpdate;
    };
    // The second case builds on the folders the first one leaves: Zeta and Other lose their last
    // presets, while Newcat stays.
    const Case cases[] = {
        { { "Newcat/N1", "Other/O1" }, {}, { "Factory", "User", "Newcat", "Other", "Zeta" } },
        { {}, { "Zeta/Z1", "Zeta/Z2", "Other/O1" }, { "Factory", "User", "Newcat" } },
    };

    for (const auto& c : cases)
    {
        // The library rescans at once; its list update is posted to the message thread.
        for (const auto& path : c.added)
            processor.writePresetFile (path);
        for (const auto& path : c.removed)
            ASSERT_TRUE (presetFile (path).deleteFile());
        presets().rescanAndUpdate();
        // Confirms that the library is ahead of the cache, 5 categories against 3 in the first
        // case. Without that gap the next check would show nothing.
        ASSERT_NE (presets().getNumCategories(), model.getCachedCategories().size());

        EXPECT_TRUE (rowsAndNamesAgree());
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return model.getCachedCategories() == c.afterUpdate; }, 2000));
        EXPECT_TRUE (rowsAndNamesAgree());
    }
}

TEST_F (BrowserFixture, RowLoadsItsOwnPresetWhileTheLoadReplacesTheRows)
{
    // Something inside the load (the state being applied) makes the browser show another
    // category: the clicked row is given another preset, or is deleted.
    struct Case
    {
        juce::String shownDuringLoad;
        int row;
        juce::String expected;
    };
    const Case cases[] = {
        { "Zeta", 0, "Factory/Bright" }, // the row is reused for Z1
        { "User", 1, "Factory/Warm" },   // the row is deleted: User has one preset
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected.toStdString());
        chooseCategory ("Factory");
        // Set after the category is chosen, so that it runs inside the load caused by the click.
        // The row's mouseDown is still on the stack while the list reuses or deletes that row.
        processor.duringLoad = [this, &c]
        {
            window->getPresetModel().setCategory (juce::Identifier (c.shownDuringLoad));
            window->getPresetList().updateContent();
        };

        clickPresetRow (c.row);
        // The hook captures the loop's case by reference and must not stay set beyond this pass.
        processor.duringLoad = nullptr;
        EXPECT_EQ (presets().getCurrentPreset().file, presetFile (c.expected));
        EXPECT_EQ (combo->getShownName(), c.expected.fromFirstOccurrenceOf ("/", false, false).toLowerCase());
    }
}

// The host-thread cases also run under ThreadSanitizer.
using BrowserConcurrent = BrowserFixture;

TEST_F (BrowserConcurrent, HostThreadChangesReachTheBarAndListsOnTheMessageThread)
{
    onHostThread ([this] { presets().setCurrentPreset (presetFile ("Zeta/Z1"), "Zeta"); });

    // No message has been handled yet, so the bar and the list must still show the old state even
    // though the library has changed.
    EXPECT_EQ (combo->getShownName(), "default preset");
    EXPECT_NE (selectedPreset(), "Z1");

    EXPECT_TRUE (testing_support::pumpUntil ([this] { return combo->getShownName() == "z1" && selectedPreset() == "Z1"; }, 2000));
    EXPECT_EQ (selectedCategory(), "Zeta");
}

TEST_F (BrowserConcurrent, NotificationsAreHandledInTheOrderTheyWereSent)
{
    // The helper returns after the call has finished, so this notification is certain to be the
    // earlier one. If the direct call below were applied at once, the queued one would later
    // overwrite "warm" with "z1".
    onHostThread ([this] { combo->presetChanged (presetAt ("Zeta/Z1", "Zeta")); });
    combo->presetChanged (presetAt ("Factory/Warm", "Factory"));

    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (combo->getShownName(), "warm");
}

TEST_F (BrowserConcurrent, ClosedComponentsDropWhatIsStillOnItsWay)
{
    onHostThread ([this] { presets().setCurrentPreset (presetFile ("Zeta/Z1"), "Zeta"); });
    processor.writePresetFile ("Later/L1");
    presets().rescanAndUpdate(); // posts a list update

    // Both components are destroyed while messages for them are still queued; delivering those
    // afterwards must not reach the deleted objects.
    combo.reset();
    window.reset();
    ASSERT_TRUE (testing_support::deliverPostedMessages());

    // Components made afterwards start from the library's present state.
    window = std::make_unique<PresetWindow> (presets());
    combo = std::make_unique<PresetCombo> (presets(), *window, closer);
    EXPECT_EQ (combo->getShownName(), "z1");
    EXPECT_TRUE (window->getCategoryModel().getCachedCategories().contains ("Later"));
}

TEST_F (BrowserFixture, BarShowsAndHidesTheBrowserAndItsCloserTogether)
{
    struct Case
    {
        bool windowShown, closerShown;
        bool expectedShown;
    };
    // The window's own visibility decides: a click shows both when the window is hidden and hides
    // both when it is shown, whatever state the closer is in.
    const Case cases[] = {
        { false, false, true },
        { true, true, false },
        { false, true, true },  // out of step (the browser hidden alone): both come back
        { true, false, false }, // out of step the other way: both go
    };

    for (const auto& c : cases)
    {
        window->setVisible (c.windowShown);
        closer.setVisible (c.closerShown);
        // 195 lies within the middle part of the bar, which spans 50 to 340.
        clickBar (195.0f);
        EXPECT_EQ (window->isVisible(), c.expectedShown) << c.windowShown << c.closerShown;
        EXPECT_EQ (closer.isVisible(), c.expectedShown) << c.windowShown << c.closerShown;
    }

    window->setVisible (false);
    closer.setVisible (false);
    // These points lie just outside the middle on either side: the left edge at 50 belongs to it,
    // while 340 no longer does.
    for (const auto x : { 0.0f, 49.9f, 340.0f, 389.0f })
    {
        clickBar (x);
        EXPECT_FALSE (window->isVisible()) << x;
        EXPECT_FALSE (closer.isVisible()) << x;
    }

    combo->setBrowserShown (true);
    EXPECT_TRUE (window->isVisible() && closer.isVisible());
    combo->setBrowserShown (false);
    EXPECT_FALSE (window->isVisible() || closer.isVisible());
}

TEST_F (BrowserFixture, BarIsHoveredOnlyFromItsMiddleUntilThePointerLeaves)
{
    EXPECT_EQ (combo->getHitArea(), juce::Rectangle<float> (50.0f, 0.0f, 290.0f, 30.0f));

    // The moves run in sequence on one bar. The first 10.0 leaves it unhovered, but after 50.0 has
    // set the hover the same position keeps it, since moving out of the middle does not clear it.
    const std::pair<float, bool> moves[] = { { 10.0f, false }, { 49.0f, false }, { 50.0f, true }, { 10.0f, true } };
    for (const auto& [x, hovered] : moves)
    {
        combo->mouseMove (presetui_test::mouseEventAt (*combo, { x, 10.0f }));
        EXPECT_EQ (combo->isHovered(), hovered) << x;
    }

    combo->mouseExit (presetui_test::mouseEventAt (*combo, { -1.0f, 10.0f }));
    EXPECT_FALSE (combo->isHovered());
}
} // namespace
