/*
 * Runs both save dialogs against the plug-in's own processor and judges them by the preset files
 * that appear on disk. The fixture puts them on a plain component; each test types a name, calls a
 * button's callback or the return-key handler directly, then compares visibility, refusal text and
 * the number of files. The user folder is deleted before each test, since a file left there would
 * shift both the counts and the numbering of names. Two tests without the fixture look up a colour
 * through a parent and paint the name field by itself.
 */
#include "../processor/PresetNameCases.h"
#include "TestSupport.h"

#include "ui/ParentColour.h"
#include "PluginLookAndFeel.h"
#include "PluginProcessor.h"
#include "SaveWindow.h"
#include "ui/SaveWindow.h"

#include <gtest/gtest.h>

namespace
{
// Both save dialogs, the editor's and the framework's, over the plug-in's own processor, which
// writes into the "User" folder below the scratch HOME.
class SaveDialogFixture : public testing::Test
{
protected:
    SaveDialogFixture()
    {
        userFolder().deleteRecursively();
        editor.setLookAndFeel (&lnf);
        editor.setBounds (0, 0, 830, 429);
        // The casts give the braced list a single element type, as the two dialogs are different
        // classes.
        for (auto* d : { (juce::Component*) &dialog, (juce::Component*) &frameworkDialog })
        {
            editor.addChildComponent (d);
            d->setBounds (editor.getLocalBounds());
        }
        // addChildComponent leaves a child hidden, so only the editor's dialog starts out shown.
        dialog.setVisible (true);
    }

    // This body runs before any member is destroyed, so the editor lets go of lnf while both still
    // exist.
    ~SaveDialogFixture() override { editor.setLookAndFeel (nullptr); }

    static juce::File userFolder() { return OndrixAudioProcessor::getPresetRootDirectory().getChildFile ("User"); }

    // Searches the whole preset root and not just "User", so a file that lands in the wrong folder
    // is counted too.
    static int presetFileCount()
    {
        return OndrixAudioProcessor::getPresetRootDirectory().findChildFiles (juce::File::findFiles, true, "*.ond").size();
    }

    void type (const juce::String& text) { dialog.getPresetField().setText (text, true); }

    // A common view of either dialog, so one loop can check both. It refers into the fixture and
    // must not outlive it.
    struct DialogUnderTest
    {
        const char* name;
        juce::Component& component;
        juce::TextEditor& field;
        juce::Button& saveButton;
        // A function rather than a string, so each call reads the text as it stands at that
        // moment.
        std::function<juce::String()> refusal;
    };

    std::vector<DialogUnderTest> bothDialogs()
    {
        return { { "editor dialog", dialog, dialog.getPresetField(), dialog.getSaveButton(), [this] { return dialog.getRefusalText(); } },
                 { "framework dialog", frameworkDialog, frameworkDialog.getPresetField(), frameworkDialog.getRightButton(),
                   [this] { return frameworkDialog.getRefusalText(); } } };
    }

    // The processor comes first because both dialogs take it in their constructors. Destruction
    // runs in reverse, so the dialogs go before the editor that holds them.
    OndrixAudioProcessor processor;
    PluginLookAndFeel lnf;
    juce::Component editor;
    SaveWindow dialog { processor };
    ondrix::SaveWindow frameworkDialog { processor };
};

// An empty c.file marks a name that must be refused; otherwise it is the exact file name expected
// in "User".
TEST_F (SaveDialogFixture, NamesAreCheckedBeforeAFileIsMade)
{
    for (const auto& d : bothDialogs())
    {
        SCOPED_TRACE (d.name);
        for (const auto& c : preset_name_cases::cases())
        {
            SCOPED_TRACE (("typed \"" + c.typed + "\"").toStdString());
            // A file from the previous case could turn this name into a numbered one.
            userFolder().deleteRecursively();
            // A save hides the dialog, so it is shown again, and before the text is set, because
            // showing the editor's dialog empties its field.
            d.component.setVisible (true);
            const auto before = presetFileCount();

            d.field.setText (c.typed, true);
            d.saveButton.onClick();

            if (c.file.isEmpty())
            {
                EXPECT_TRUE (d.component.isVisible());
                // The framework dialog does nothing at all for an empty field.
                EXPECT_TRUE (d.refusal().isNotEmpty() || c.typed.isEmpty());
                EXPECT_EQ (presetFileCount(), before);
            }
            else
            {
                EXPECT_FALSE (d.component.isVisible());
                EXPECT_TRUE (d.refusal().isEmpty());
                const auto file = userFolder().getChildFile (c.file);
                EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
                EXPECT_EQ (presetFileCount(), before + 1);
                EXPECT_EQ (processor.presetManager->getCurrentPreset().file, file);
            }
        }

        // An existing name gets a number.
        d.component.setVisible (true);
        // The second save finds "Warm.ond" taken, and numbering starts at 2.
        d.field.setText ("Warm", true);
        d.saveButton.onClick();
        d.component.setVisible (true);
        d.field.setText ("Warm", true);
        d.saveButton.onClick();
        EXPECT_TRUE (userFolder().getChildFile ("Warm2.ond").existsAsFile());
        d.component.setVisible (false);
    }
}

TEST_F (SaveDialogFixture, ReturnSavesLikeTheSaveButton)
{
    type ("   ");
    dialog.textEditorReturnKeyPressed (dialog.getPresetField());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (presetFileCount(), 0);

    // Without a refusal on display, the wait below would succeed at once and prove nothing.
    ASSERT_TRUE (dialog.getRefusalText().isNotEmpty());
    type ("Take 1");
    // Typing clears the refusal (the field announces its change asynchronously).
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return dialog.getRefusalText().isEmpty(); }, 2000));
    dialog.textEditorReturnKeyPressed (dialog.getPresetField());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (userFolder().getChildFile ("Take 1.ond").existsAsFile());
}

TEST_F (SaveDialogFixture, ShowingOrCancellingClearsTheField)
{
    // From "User" this path would lead to the preset root itself, which the file count below also
    // covers.
    type ("../x");
    dialog.getSaveButton().onClick();
    ASSERT_TRUE (dialog.getRefusalText().isNotEmpty());

    dialog.getCancelButton().onClick();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.getPresetField().isEmpty());
    EXPECT_TRUE (dialog.getRefusalText().isEmpty());
    EXPECT_EQ (presetFileCount(), 0);

    type ("Kept");
    dialog.getSaveButton().onClick();
    EXPECT_EQ (dialog.getPresetField().getText(), "Kept"); // a save leaves the text
    dialog.setVisible (true);
    EXPECT_TRUE (dialog.getPresetField().isEmpty());
    EXPECT_EQ (dialog.getPresetField().placeholderText, "preset name here");
}

TEST_F (SaveDialogFixture, PanelSitsInTheMiddleOfTheEditor)
{
    // Centred in 830 x 429: (830 - 350) / 2 = 240 and (429 - 180) / 2 = 124.5, cut to 124.
    EXPECT_EQ (dialog.getPanelBounds(), juce::Rectangle<int> (240, 124, 350, 180));
    EXPECT_EQ (dialog.getPresetField().getBounds(), juce::Rectangle<int> (272, 202, 286, 29));
    // The buttons share the field's width: 139 + a gap of 8 + 139 = 286.
    EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> (272, 240, 139, 29));
    EXPECT_EQ (dialog.getSaveButton().getBounds(), juce::Rectangle<int> (419, 240, 139, 29));
}

TEST (ParentColour, FallsBackToTheComponentWithoutAParent)
{
    juce::Component parent, child;
    parent.setColour (ondrix::OndrixLookAndFeel::presetFieldTextColourId, juce::Colours::red);
    child.setColour (ondrix::OndrixLookAndFeel::presetFieldTextColourId, juce::Colours::blue);

    EXPECT_EQ (ondrix::findParentColour (child, ondrix::OndrixLookAndFeel::presetFieldTextColourId), juce::Colours::blue);
    parent.addChildComponent (child);
    EXPECT_EQ (ondrix::findParentColour (child, ondrix::OndrixLookAndFeel::presetFieldTextColourId), juce::Colours::red);
}

TEST (PresetFieldAlone, DrawsWithoutAParent)
{
    PresetField field;
    field.placeholderText = "preset name here";
    field.setBounds (0, 0, 286, 29);

    const auto image = field.createComponentSnapshot (field.getLocalBounds());
    // The border in the field's own framework palette (presetFieldBackgroundColourId: black).
    const auto border = image.getPixelAt (143, 1);
    // A fully transparent pixel would also turn black once its alpha is forced to 255, so this
    // check has to come with the next one.
    EXPECT_GT (border.getAlpha(), 0);
    EXPECT_EQ (border.withAlpha ((juce::uint8) 255), juce::Colours::black);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colours::white);
}
} // namespace
