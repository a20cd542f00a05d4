#pragma once

#include "CancelButton.h"
#include "OndrixPluginProcessor.h"
#include "PresetField.h"
#include "SavePresetButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The save dialog: a panel in the middle of the editor asking for a preset name. It covers
    the whole editor while shown, so only its own controls react. A name that cannot be a
    preset file name keeps the dialog open and says why under the buttons. */
class SaveWindow : public juce::Component, public juce::TextEditor::Listener
{
public:
    static constexpr int panelWidth = 350;
    static constexpr int panelHeight = 180;

    explicit SaveWindow (ondrix::OndrixPluginProcessor& processor);
    ~SaveWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Rectangle<int> getPanelBounds() const { return panelBounds; }
    PresetField& getPresetField() { return presetField; }
    juce::Button& getSaveButton() { return saveButton; }
    juce::Button& getCancelButton() { return cancelButton; }
    /** Why the last name was refused; empty while there is nothing to say. */
    juce::String getRefusalText() const { return refusalLabel.getText(); }

private:
    void save();
    void clear();

    ondrix::OndrixPluginProcessor& processor;
    juce::Rectangle<int> panelBounds;
    juce::Image panelImage;
    juce::Label titleLabel;
    PresetField presetField;
    CancelButton cancelButton { "Cancel", "cancel" };
    SavePresetButton saveButton { "Save Preset", "save" };
    juce::Label refusalLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveWindow)
};
