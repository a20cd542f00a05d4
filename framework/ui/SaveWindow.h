#pragma once

#include "../OndrixPluginProcessor.h"
#include "PillButton.h"
#include "PresetField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's save dialog: it dims whatever it covers and shows a rounded panel with a
    title, the preset-name field, "cancel" on the left and "save" on the right. Return in the
    field does what the right button does. A name that cannot be a preset file name keeps the
    dialog open and says why under the buttons. */
class SaveWindow : public juce::Component, public juce::TextEditor::Listener
{
public:
    static constexpr int panelWidth = 350;
    static constexpr int panelHeight = 221;

    explicit SaveWindow (OndrixPluginProcessor& processor);
    ~SaveWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Rectangle<int> getPanelBounds() const { return panelBounds; }
    juce::Label& getTitleLabel() { return titleLabel; }
    PresetField& getPresetField() { return presetField; }
    juce::Button& getLeftButton() { return leftButton; }
    juce::Button& getRightButton() { return rightButton; }
    /** Why the last name was refused; empty while there is nothing to say. */
    juce::String getRefusalText() const { return refusalLabel.getText(); }

private:
    void cancel();
    void clear();
    void save();

    OndrixPluginProcessor& processor;
    juce::Rectangle<int> panelBounds;
    juce::Label titleLabel;
    PresetField presetField;
    PillButton leftButton { "Cancel", "CANCEL", PillButton::Style::outline };
    PillButton rightButton { "Save Preset", "SAVE", PillButton::Style::filled };
    juce::Label refusalLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveWindow)
};
} // namespace ondrix
