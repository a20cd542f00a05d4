/*
 * Drives the preset bar, the preset browser, the save dialog and their buttons without a real
 * window, by calling mouse and key handlers directly and then checking bounds, shown text or
 * painted pixels. In the preset tests one manager is shared by the bar and browser: a load or a
 * posted change goes into the manager and is expected to come out in both. Changes made on another
 * thread appear only once the test pumps messages. In the painting tests, strong colours are set
 * by colour id, mostly on the parent, and then looked for in an image of the component.
 */
#include "ControlTestSupport.h"
#include "FrameworkUiPaint.h"
#include "OndrixLookAndFeel.h"
#include "PresetTestSupport.h"
#include "ui/DialogIconButton.h"
#include "ui/PillButton.h"
#include "ui/PresetCombo.h"
#include "ui/PresetField.h"
#include "ui/PresetWindow.h"
#include "ui/SaveWindow.h"

#include <thread>

namespace
{
using Lnf = ondrix::OndrixLookAndFeel;
using testing_support::pumpUntil;

// A preset tree in three categories, its manager, and the bar and browser in an editor-like parent.
class FrameworkPresetUiTest : public PresetTest
{
protected:
    void SetUp() override
    {
        // The three files are on disk before makeManager() runs, so tests start with both
        // categories known and need no rescan.
        PresetTest::SetUp();
        warm = writePreset ("User/Warm.ond");
        bright = writePreset ("User/Bright.ond");
        clean = writePreset ("Factory/Clean.ond");
        makeManager();
        editor.setBounds (0, 0, 830, 429);
    }

    void TearDown() override
    {
        // The bar holds references to the browser and the manager, so it goes first, then the
        // browser, and the base fixture is torn down last.
        combo.reset();
        window.reset();
        PresetTest::TearDown();
    }

    // Not part of SetUp, because some tests load a preset first to check what new components pick
    // up, and others load one afterwards to check that they follow.
    void makeComponents()
    {
        window = std::make_unique<ondrix::PresetWindow> (*manager);
        combo = std::make_unique<ondrix::PresetCombo> (*manager, *window, closer);
        // The closer and the browser start hidden and only the bar is visible; the toggle test
        // relies on this starting state.
        editor.addChildComponent (closer);
        editor.addChildComponent (*window);
        editor.addAndMakeVisible (*combo);
        combo->setBounds (218, 47, 390, 30);
        // The browser starts 8 pixels below the bar: 47 + 30 + 8 = 85.
        window->setBounds (218, 85, 390, 300);
    }

    // With no row selected the index is -1, for which a StringArray gives an empty string, so no
    // range check is needed here.
    juce::String selectedCategory() { return window->getCategoryModel().categories[window->getCategoryList().getSelectedRow()]; }

    juce::String selectedPreset()
    {
        const auto row = window->getPresetList().getSelectedRow();
        const auto& presets = window->getPresetModel().presets;
        // Row -1 means nothing is selected; the check turns that into an empty name instead of
        // indexing the array with it.
        return juce::isPositiveAndBelow (row, presets.size()) ? presets[row].name.toString() : juce::String();
    }

    juce::File warm, bright, clean;
    juce::Component editor, closer;
    std::unique_ptr<ondrix::PresetWindow> window;
    std::unique_ptr<ondrix::PresetCombo> combo;
};

TEST_F (FrameworkPresetUiTest, BarShowsTheCurrentPresetInUpperCase)
{
    ASSERT_TRUE (manager->loadPreset (Preset (warm, "User")));
    makeComponents();

    EXPECT_EQ (combo->getShownText(), "WARM");
    // The asterisk depends on this flag at the time the text is asked for; no repaint or message
    // is needed in between.
    combo->modified = true;
    EXPECT_EQ (combo->getShownText(), "WARM*");

    ASSERT_TRUE (manager->loadPreset (Preset (clean, "Factory")));
    // Loading another preset changes the name at once but leaves the flag set, so the asterisk
    // stays.
    EXPECT_EQ (combo->getShownText(), "CLEAN*");
}

TEST_F (FrameworkPresetUiTest, BarPaintsAFilledRoundedBar)
{
    makeComponents();
    editor.setColour (Lnf::presetComboLineColourId, juce::Colours::red);
    editor.setColour (Lnf::presetComboTextColourId, juce::Colours::blue);
    ASSERT_TRUE (manager->loadPreset (Preset (warm, "User")));

    const auto image = paintToImage (*combo);

    EXPECT_TRUE (pixelIs (image, 20, 15, juce::Colours::red)); // the fill, left of the right-aligned name
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack)); // rounded corner
    // A minimum count rather than exact pixels, since glyph shapes and smoothed edges vary with
    // the font.
    EXPECT_GT (countPixels (image, juce::Colours::blue), 10);
}

TEST_F (FrameworkPresetUiTest, ClickAnywhereOnTheBarTogglesBrowserAndCloser)
{
    makeComponents();

    // The bar is 390 wide, so these points lie 5 pixels in from each end. Each pass ends with
    // everything hidden, which is where the next one starts.
    for (const float x : { 5.0f, 385.0f }) // the ends too: the framework bar has no dead margins
    {
        combo->mouseDown (mouseAt (*combo, { x, 15.0f }, { x, 15.0f }));
        EXPECT_TRUE (window->isVisible());
        EXPECT_TRUE (closer.isVisible());
        combo->mouseDown (mouseAt (*combo, { x, 15.0f }, { x, 15.0f }));
        EXPECT_FALSE (window->isVisible());
        EXPECT_FALSE (closer.isVisible());
    }
}

using FrameworkPresetUiConcurrentTest = FrameworkPresetUiTest;

TEST_F (FrameworkPresetUiConcurrentTest, ChangesFromAnotherThreadArriveOnTheMessageThreadInOrder)
{
    makeComponents();
    ASSERT_TRUE (manager->loadPreset (Preset (warm, "User")));

    std::thread host ([&]
    {
        manager->setCurrentPreset (clean, "Factory");
        manager->setCurrentPreset (bright, "User");
    });
    // Joining does not run the message loop, so both changes have been made but the components
    // have not yet been told.
    host.join();

    EXPECT_EQ (combo->getShownText(), "WARM"); // nothing touched off the message thread
    // Bar and list must both reach the last change, so the wait covers the two of them together.
    EXPECT_TRUE (pumpUntil ([&] { return combo->getShownText() == "BRIGHT" && selectedPreset() == "Bright"; }, 2000));
    EXPECT_EQ (selectedCategory(), "User");
}

TEST_F (FrameworkPresetUiConcurrentTest, PostedChangesDoNotReachADestroyedComponent)
{
    makeComponents();
    // Declared in this order so that the bar, which refers to the other two, is destroyed first.
    juce::Component survivorCloser;
    ondrix::PresetWindow survivorWindow (*manager);
    ondrix::PresetCombo survivor (*manager, survivorWindow, survivorCloser);
    std::thread host ([&] { manager->setCurrentPreset (clean, "Factory"); });
    host.join();

    // Destroyed after the change was made but before any message is delivered, so the pending
    // update finds its receivers gone.
    combo.reset();
    window.reset();
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (survivor.getShownText(), "CLEAN"); // delivered, to the bar that is still there
}

TEST_F (FrameworkPresetUiTest, BrowserLaysOutTitleAndListsBelowIt)
{
    makeComponents();

    // In the 390 by 300 browser the lists share the full width, 144 + 246 = 390, and take the
    // height left under the top 44 pixels, 300 - 44 = 256.
    EXPECT_EQ (window->getCategoryList().getBounds(), juce::Rectangle<int> (0, 44, 144, 256));
    EXPECT_EQ (window->getPresetList().getBounds(), juce::Rectangle<int> (144, 44, 246, 256));
    EXPECT_EQ (window->getCategoryList().getRowHeight(), 19);
    EXPECT_EQ (window->getPresetList().getRowHeight(), 19);

    window->setSize (20, 20); // title height is capped by the height; lists collapse
    // The split keeps its proportion: 144 * 20 / 390 is 7.4, cut to 7. The lists would start below
    // the 20 pixel window, so their height stops at 0 instead of going negative.
    EXPECT_EQ (window->getCategoryList().getBounds(), juce::Rectangle<int> (0, 32, 7, 0));
    // The row height does not shrink to zero, however small the window.
    EXPECT_EQ (window->getPresetList().getRowHeight(), 1);
}

TEST_F (FrameworkPresetUiTest, BrowserFollowsTheCurrentPresetAndLoadsAClickedRow)
{
    ASSERT_TRUE (manager->loadPreset (Preset (bright, "User")));
    makeComponents();
    EXPECT_EQ (selectedCategory(), "User");
    EXPECT_EQ (selectedPreset(), "Bright");
    EXPECT_EQ (window->getCategoryModel().categories, juce::StringArray ({ "Factory", "User" }));

    // Choosing a category without the current preset shows its presets with none selected.
    window->getCategoryList().selectRow (0);
    // Row 0 is "Factory", which holds only Clean, while the current preset is still Bright in
    // "User".
    ASSERT_EQ (window->getPresetModel().presets.size(), 1);
    EXPECT_EQ (window->getPresetList().getSelectedRow(), -1);

    // A press on a row loads its preset; the bar and the selection follow.
    auto* row = dynamic_cast<ondrix::PresetWindow::PresetModel::PresetListComp*> (window->getPresetList().getComponentForRowNumber (0));
    // A ListBox has components only for rows it is showing, so a null here means the row was never
    // laid out.
    ASSERT_NE (row, nullptr);
    row->mouseDown (mouseAt (*row, { 30.0f, 5.0f }, { 30.0f, 5.0f }));
    EXPECT_EQ (manager->getCurrentPreset().file, clean);
    EXPECT_EQ (combo->getShownText(), "CLEAN");
    EXPECT_EQ (selectedCategory(), "Factory");
    EXPECT_EQ (selectedPreset(), "Clean");
}

TEST_F (FrameworkPresetUiTest, BrowserPaintsPanelTitleDividerAndRows)
{
    ASSERT_TRUE (manager->loadPreset (Preset (warm, "User")));
    makeComponents();
    editor.setColour (Lnf::presetWindowBackgroundColourId, juce::Colours::white);
    editor.setColour (Lnf::presetDividerColourId, juce::Colours::red);
    editor.setColour (Lnf::presetWindowTitleColourId, juce::Colours::blue);
    editor.setColour (Lnf::categoryItemSelectedOutlineColourId, juce::Colour (0xFF00FF00));
    editor.setColour (Lnf::presetItemOutlineColourId, juce::Colour (0xFFFF00FF));
    window->setVisible (true);

    const auto image = paintToImage (*window);

    EXPECT_TRUE (pixelIs (image, 200, 20, juce::Colours::white));
    EXPECT_TRUE (pixelIs (image, 200, 32, juce::Colours::red));  // line under the title
    EXPECT_TRUE (pixelIs (image, 144, 150, juce::Colours::red)); // divider between the lists
    EXPECT_GT (countPixels (image, juce::Colours::blue), 10);    // "PRESETS"
    // Row index 1 times the row height 19, plus the list top 44, plus 9 to reach the middle of the
    // row: y = 72.
    const int userRow = 1 * 19 + 44 + 9;                          // the selected "User" category, filled
    EXPECT_TRUE (pixelIs (image, 16, userRow, juce::Colour (0xFF00FF00)));
    const int warmRow = 1 * 19 + 44 + 9;                          // "Warm" comes after "Bright"
    EXPECT_TRUE (pixelIs (image, 144 + 16, warmRow, juce::Colour (0xFFFF00FF)));
}

TEST_F (FrameworkPresetUiTest, HoverOverTheStripAboveTheCategoriesMarksTheFirst)
{
    makeComponents();
    window->setVisible (true);

    // y = 38 is above the list, which starts at 44, yet it counts as row 0.
    window->mouseMove (mouseAt (*window, { 50.0f, 38.0f }, { 50.0f, 38.0f }));
    EXPECT_EQ (window->getCategoryModel().hoveredRow, 0);
    // 44 + 19 + 3 = 66 is three pixels into the second row.
    window->mouseMove (mouseAt (*window, { 50.0f, 44.0f + 19.0f + 3.0f }, { 50.0f, 44.0f }));
    EXPECT_EQ (window->getCategoryModel().hoveredRow, 1);
    // x = 300 is past the category list's right edge at 144, so the mark is removed.
    window->mouseMove (mouseAt (*window, { 300.0f, 60.0f }, { 300.0f, 60.0f }));
    EXPECT_EQ (window->getCategoryModel().hoveredRow, -1);
    window->mouseExit (mouseAt (*window, {}, {}));
    EXPECT_EQ (window->getCategoryModel().hoveredRow, -1);
}

// The framework save dialog over an editor-sized parent.
class FakeProcessor : public ondrix::OndrixPluginProcessor
{
public:
    // Only records the name, so a test can see whether a save was requested and with exactly which
    // text.
    void savePreset (juce::String name) override { saved.add (name); }
    juce::StringArray saved;
};

struct FrameworkSaveWindowTest : ::testing::Test
{
    FrameworkSaveWindowTest()
    {
        editor.setBounds (0, 0, 830, 429);
        editor.addChildComponent (dialog);
        dialog.setBounds (editor.getLocalBounds());
        dialog.setVisible (true);
    }

    // Calls the editor's listener callback directly, so no keyboard focus is needed and the result
    // can be checked right after.
    void pressReturn() { dialog.textEditorReturnKeyPressed (dialog.getPresetField()); }

    FakeProcessor processor;
    juce::Component editor;
    // Declared last: it is built with the processor, and is destroyed before the parent it was
    // added to.
    ondrix::SaveWindow dialog { processor };
};

TEST_F (FrameworkSaveWindowTest, LaysOutTheLargerPanel)
{
    // Centred in 830 by 429: (830 - 350) / 2 = 240 and (429 - 221) / 2 = 104. The contents are
    // inset by 32, giving x = 272 and a width of 350 - 64 = 286.
    EXPECT_EQ (dialog.getPanelBounds(), juce::Rectangle<int> (240, 104, 350, 221));
    EXPECT_EQ (dialog.getTitleLabel().getBounds(), juce::Rectangle<int> (272, 136, 286, 19));
    EXPECT_EQ (dialog.getPresetField().getBounds(), juce::Rectangle<int> (272, 176, 286, 49));
    EXPECT_EQ (dialog.getLeftButton().getBounds(), juce::Rectangle<int> (272, 249, 139, 44));
    // Two buttons of 139 with a gap of 8 fill the 286 pixels: 272 + 139 + 8 = 419.
    EXPECT_EQ (dialog.getRightButton().getBounds(), juce::Rectangle<int> (419, 249, 139, 44));
}

TEST_F (FrameworkSaveWindowTest, ReturnSavesAnAcceptedNameAndEmptyDoesNothing)
{
    pressReturn();
    EXPECT_TRUE (processor.saved.isEmpty());
    EXPECT_TRUE (dialog.isVisible());

    // A name the preset-name rule refuses keeps the dialog open and says why.
    dialog.getPresetField().setText ("  my preset. ");
    // The trailing dot is what gets this name refused; the same text without it is accepted below.
    pressReturn();
    EXPECT_TRUE (processor.saved.isEmpty());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_TRUE (dialog.getRefusalText().isNotEmpty());

    // An accepted name goes to the processor as the rule cleans it.
    dialog.getPresetField().setText ("  my preset ");
    pressReturn();
    EXPECT_EQ (processor.saved, juce::StringArray ("my preset"));
    EXPECT_FALSE (dialog.isVisible());

    dialog.setVisible (true); // showing it again clears the field
    EXPECT_TRUE (dialog.getPresetField().isEmpty());
}

TEST_F (FrameworkSaveWindowTest, ReturnWithoutARightButtonCallbackDoesNothing)
{
    // Return works through this callback. Calling an empty std::function throws, so the dialog has
    // to check it first.
    dialog.getRightButton().onClick = nullptr;
    dialog.getPresetField().setText ("name");

    EXPECT_NO_THROW (pressReturn());
    EXPECT_TRUE (processor.saved.isEmpty());
    EXPECT_TRUE (dialog.isVisible());
}

TEST_F (FrameworkSaveWindowTest, CancelClearsTextAndUndoAndHides)
{
    auto& field = dialog.getPresetField();
    // Inserted like typed text so that it enters the undo history, which the undo below would
    // otherwise have nothing to bring back from.
    field.insertTextAtCaret ("draft");
    dialog.getLeftButton().triggerClick();
    // triggerClick() only posts the click, so the dialog closes once messages are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.isVisible(); }, 1000));

    EXPECT_TRUE (field.isEmpty());
    field.undo();
    EXPECT_TRUE (field.isEmpty());
    EXPECT_TRUE (processor.saved.isEmpty());
}

TEST_F (FrameworkSaveWindowTest, PaintsDimmedBackgroundPanelAndButtons)
{
    editor.setColour (Lnf::saveWindowPanelColourId, juce::Colours::white);
    editor.setColour (Lnf::saveWindowTitleColourId, juce::Colours::blue);
    editor.setColour (Lnf::saveButtonBorderColourId, juce::Colours::red);
    editor.setColour (Lnf::cancelButtonBorderColourId, juce::Colour (0xFF00FF00));
    editor.setColour (Lnf::presetFieldBackgroundColourId, juce::Colour (0xFF202020));

    const auto image = paintToImage (dialog);

    // The image starts transparent, so the half-opaque black keeps its own alpha; the tolerance is
    // tightened to 2 to pin that value.
    EXPECT_TRUE (pixelIs (image, 10, 10, juce::Colours::black.withAlpha ((juce::uint8) 0x80), 2));
    // Inside the panel, but left of and above the title, which starts at (272, 136).
    EXPECT_TRUE (pixelIs (image, 250, 120, juce::Colours::white));
    EXPECT_EQ (dialog.getTitleLabel().findColour (juce::Label::textColourId), juce::Colours::blue);
    EXPECT_TRUE (pixelIs (image, 419 + 30, 249 + 22, juce::Colours::red));           // filled save pill
    EXPECT_TRUE (pixelIs (image, 272 + 30, 249 + 22, juce::Colours::white));         // outlined cancel pill: panel inside
    EXPECT_EQ (image.getPixelAt (272 + 70, 250).getGreen(), 255);                     // its outline along the top
    EXPECT_TRUE (pixelIs (image, 272 + 10, 176 + 24, juce::Colour (0xFF202020)));    // the field, filled
}

TEST (FrameworkPresetFieldTest, LooksColoursUpOnItsParentOrItself)
{
    for (const bool withParent : { true, false })
    {
        SCOPED_TRACE (withParent ? "in a parent" : "without a parent");
        juce::Component parent;
        ondrix::PresetField field;
        // The same colours go on the parent in one pass and on the field itself in the other, and
        // the results must match.
        auto& colourSource = withParent ? static_cast<juce::Component&> (parent) : field;
        colourSource.setColour (Lnf::presetFieldBackgroundColourId, juce::Colours::red);
        colourSource.setColour (Lnf::presetFieldTextColourId, juce::Colours::blue);
        colourSource.setColour (Lnf::presetFieldPlaceholderColourId, juce::Colour (0xFF00FF00));
        if (withParent)
            parent.addAndMakeVisible (field);
        field.placeholderText = "preset name here";
        field.setBounds (0, 0, 286, 49);

        const auto image = paintToImage (field);

        EXPECT_TRUE (pixelIs (image, 10, 24, juce::Colours::red));
        EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack)); // corner 8
        EXPECT_GT (countPixels (image, juce::Colour (0xFF00FF00)), 10);        // the placeholder
        // The field is empty and draws only its placeholder, so the text colour is read from its
        // look-and-feel instead of the pixels.
        EXPECT_EQ (field.getLookAndFeel().findColour (juce::TextEditor::textColourId), juce::Colours::blue);
    }
}

TEST (FrameworkButtonPaintTest, PillsAndIconButtonUseTheirColours)
{
    juce::Component parent;
    parent.setColour (Lnf::cancelButtonBorderColourId, juce::Colours::red);
    parent.setColour (Lnf::saveButtonBorderColourId, juce::Colours::blue);
    parent.setColour (Lnf::dialogButtonBorderColourId, juce::Colours::red);
    parent.setColour (Lnf::dialogButtonTextColourId, juce::Colour (0xFF00FF00));

    ondrix::PillButton outline ("Cancel", "CANCEL", ondrix::PillButton::Style::outline);
    ondrix::PillButton filled ("Save", "SAVE", ondrix::PillButton::Style::filled);
    ondrix::DialogIconButton icon ("Save", ondrix::DialogIconButton::createSaveIcon());
    // The three overlap at the same place, which does no harm because each is painted into an
    // image of its own.
    for (auto* b : std::initializer_list<juce::Component*> { &outline, &filled, &icon })
    {
        parent.addAndMakeVisible (b);
        b->setBounds (0, 0, 139, 44);
    }

    auto image = paintToImage (outline);
    // y = 22 - 15 = 7, between the top border and the label, where an outlined pill leaves the
    // image untouched.
    EXPECT_TRUE (pixelIs (image, 70, 44 / 2 - 15, juce::Colours::transparentBlack)); // hollow
    EXPECT_GT (image.getPixelAt (70, 1).getRed(), 128);
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::transparentBlack));           // corner radius 21

    image = paintToImage (filled);
    EXPECT_TRUE (pixelIs (image, 15, 22, juce::Colours::blue));
    EXPECT_TRUE (pixelIs (image, 1, 1, juce::Colours::transparentBlack));

    ASSERT_NE (ondrix::DialogIconButton::createSaveIcon(), nullptr);
    icon.setSize (44, 44);
    image = paintToImage (icon);
    EXPECT_GT (countPixels (image, juce::Colour (0xFF00FF00)), 10); // white strokes drawn in the icon colour
    // Any white left over would mean that part of the icon was not recoloured.
    EXPECT_EQ (countPixels (image, juce::Colours::white, 30), 0);
    EXPECT_GT (image.getPixelAt (22, 1).getRed(), 128);             // the border
}
} // namespace

// Between a rescan and the list update posted after it, the category rows and the names they
// show agree: both come from the browser's cache (as in the editor's browser).
TEST_F (FrameworkPresetUiTest, CategoryRowsAndNamesComeFromOneCacheAcrossARescan)
{
    makeComponents();
    auto& model = window->getCategoryModel();
    ASSERT_EQ (model.categories, juce::StringArray ({ "Factory", "User" }));

    writePreset ("Zeta/Z1.ond");
    manager->rescanAndUpdate();
    // The manager already knows three categories here while the browser may still hold two, which
    // is the state the next check needs.
    ASSERT_EQ (manager->getNumCategories(), 3);
    EXPECT_EQ (model.getNumRows(), model.categories.size());

    EXPECT_TRUE (pumpUntil ([&] { return model.categories.size() == 3; }, 2000));
    EXPECT_EQ (model.getNumRows(), 3);
    // Categories are in alphabetical order, so the new one comes after "Factory" and "User".
    EXPECT_EQ (model.categories[2], "Zeta");
}
