#include "PresetUiTestSupport.h"

#include "ui/ParentColour.h"
#include "PluginLookAndFeel.h"
#include "PresetNameValidator.h"
#include "SaveWindow.h"

#include <gtest/gtest.h>

namespace
{
using presetui_test::UiTestProcessor;

class SaveDialogFixture : public testing::Test
{
protected:
    SaveDialogFixture()
    {
        editor.setLookAndFeel (&lnf);
        editor.setBounds (0, 0, 830, 429);
        editor.addChildComponent (dialog);
        dialog.setBounds (editor.getLocalBounds());
        dialog.setVisible (true);
    }

    ~SaveDialogFixture() override { editor.setLookAndFeel (nullptr); }

    juce::File userFolder() const { return processor.root.getChildFile ("User"); }

    juce::Array<juce::File> userFiles() const
    {
        return userFolder().findChildFiles (juce::File::findFiles, false, "*.ond");
    }

    void type (const juce::String& text) { dialog.getPresetField().setText (text, true); }

    UiTestProcessor processor { presetui_test::freshFolder ("save") };
    PluginLookAndFeel lnf;
    juce::Component editor;
    SaveWindow dialog { processor };
};

TEST_F (SaveDialogFixture, NamesAreCheckedBeforeAFileIsMade)
{
    const auto longName = juce::String::repeatedString ("n", PresetNameValidator::maxCharacters);
    const auto tooLong = longName + "n";

    struct Case
    {
        juce::String typed;
        juce::String expectedFile; // in "User"; empty: refused
    };
    const Case cases[] = {
        { "Warm", "Warm.ond" },
        { "  Warm Pad\t ", "Warm Pad.ond" },  // trimmed
        { "a.b", "a.b.ond" },                  // a dot inside stays part of the name
        { "Warm", "Warm2.ond" },               // an existing name gets a number
        { ".hidden", ".hidden.ond" },
        { longName, longName + ".ond" },
        { "", {} },
        { "    ", {} },
        { ".", {} },
        { "...", {} },
        { " .. ", {} },
        { "../escape", {} },
        { "sub/dir", {} },
        { "back\\slash", {} },
        { "C:drive", {} },
        { "what?", {} },
        { "star*", {} },
        { "pipe|", {} },
        { "quote\"", {} },
        { "<angle>", {} },
        { "line\nbreak", {} },
        { "trailing.", {} },
        { "con", {} },
        { "LPT1.backup", {} },
        { tooLong, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (("typed \"" + c.typed + "\"").toStdString());
        dialog.setVisible (true);
        const auto before = userFiles().size();
        const auto calls = processor.saveCalls;

        type (c.typed);
        dialog.getSaveButton().onClick();

        if (c.expectedFile.isEmpty())
        {
            EXPECT_TRUE (dialog.isVisible());
            EXPECT_TRUE (dialog.getRefusalText().isNotEmpty());
            EXPECT_EQ (processor.saveCalls, calls);
            EXPECT_EQ (userFiles().size(), before);
            EXPECT_EQ (processor.root.findChildFiles (juce::File::findFiles, true, "*.ond").size(), before);
        }
        else
        {
            EXPECT_FALSE (dialog.isVisible());
            EXPECT_TRUE (dialog.getRefusalText().isEmpty());
            const auto file = userFolder().getChildFile (c.expectedFile);
            EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
            EXPECT_EQ (file.getParentDirectory(), userFolder());
            EXPECT_EQ (userFiles().size(), before + 1);
            EXPECT_EQ (processor.presets->getCurrentPreset().file, file);
        }
    }
}

TEST_F (SaveDialogFixture, ReturnSavesLikeTheSaveButton)
{
    type ("   ");
    dialog.textEditorReturnKeyPressed (dialog.getPresetField());
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (processor.saveCalls, 0);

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
    type ("../x");
    dialog.getSaveButton().onClick();
    ASSERT_TRUE (dialog.getRefusalText().isNotEmpty());

    dialog.getCancelButton().onClick();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (dialog.getPresetField().isEmpty());
    EXPECT_TRUE (dialog.getRefusalText().isEmpty());
    EXPECT_EQ (processor.saveCalls, 0);

    type ("Kept");
    dialog.getSaveButton().onClick();
    EXPECT_EQ (dialog.getPresetField().getText(), "Kept"); // a save leaves the text
    dialog.setVisible (true);
    EXPECT_TRUE (dialog.getPresetField().isEmpty());
    EXPECT_EQ (dialog.getPresetField().placeholderText, "preset name here");
}

TEST_F (SaveDialogFixture, PanelSitsInTheMiddleOfTheEditor)
{
    EXPECT_EQ (dialog.getPanelBounds(), juce::Rectangle<int> (240, 124, 350, 180));
    EXPECT_EQ (dialog.getPresetField().getBounds(), juce::Rectangle<int> (272, 202, 286, 29));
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
    EXPECT_GT (border.getAlpha(), 0);
    EXPECT_EQ (border.withAlpha ((juce::uint8) 255), juce::Colours::black);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colours::white);
}
} // namespace
