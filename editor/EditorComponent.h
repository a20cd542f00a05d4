#pragma once

#include "BypassComponent.h"
#include "BypassToggleButton.h"
#include "ClickThroughCombo.h"
#include "DistortionPositionControl.h"
#include "EditBoxSlider.h"
#include "IconButton.h"
#include "ImageToggle.h"
#include "InOutMeter.h"
#include "ParameterManager.h"
#include "PresetCombo.h"
#include "PresetManager.h"
#include "PresetWindow.h"
#include "RotarySlider.h"
#include "SaveWindow.h"
#include "SliderAttachedLabel.h"
#include "VerticalSlider.h"
#include "WindowCloser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class OndrixAudioProcessor;

/**
    The whole user interface, laid out in a fixed 830 x 429 design space; the editor window
    scales it as a whole.

    Every member that refers to another (a callback, a reference, a label on a control's value)
    is declared after what it refers to, so nothing outlives what it uses. The children are
    public so the editor window and the tests can reach them.
*/
class OndrixEditorComponent : public juce::Component,
                              public ondrix::ParameterManager::Listener,
                              public juce::AsyncUpdater,
                              private juce::Timer
{
public:
    static constexpr int designWidth = 830;
    static constexpr int designHeight = 429;

    enum class Stage
    {
        pedal,
        amp,
        desk
    };

    /** A knob with the value label beneath it. */
    struct LabelledKnob
    {
        LabelledKnob (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& name,
                      RotarySlider::FillType fill);

        RotarySlider knob;
        SliderAttachedLabel label;
    };

    /** A fader with the value label beneath it. */
    struct LabelledFader
    {
        LabelledFader (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& name);

        VerticalSlider slider;
        SliderAttachedLabel label;
    };

    /** An image switch with its caption, which lies over the switch's lower part. */
    struct CaptionedToggle
    {
        CaptionedToggle (ondrix::ParameterManager& manager, const juce::String& id);

        ImageToggle toggle;
        juce::Label caption;
    };

    /** One tone control of a drive tab: the caption above the number box in declaration order. */
    struct DriveEditBox
    {
        DriveEditBox (ondrix::ParameterManager& manager, const juce::String& id, const juce::String& name, Stage stage,
                      int x);

        juce::Label label;
        EditBoxSlider box;
        const Stage stage;
        const int x;
    };

    static constexpr int numEditBoxes = 13;

    explicit OndrixEditorComponent (OndrixAudioProcessor& processor);
    ~OndrixEditorComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void parameterChanged (const juce::String& id, float value) override;
    void handleAsyncUpdate() override;

    /** Opens the clicked tab (closing the others), closes it when it was open; null closes all. */
    void updateDriveTabs (juce::Button* clicked);

    /** Every parameter back to its default, except the host's bypass; the preset bar then shows
        the default preset and the state names no preset. */
    void resetToDefaults();

    /** Shows the power overlay and enables the meters to match the power button. */
    void applyPowerState();

    OndrixAudioProcessor& processorRef;
    ondrix::ParameterManager& parameterManager;

    juce::ImageComponent pluginLogo;
    juce::ImageComponent companyLogo;

    ondrix::PresetManager* presetManager;
    PresetWindow presetWindow;
    ondrix::WindowCloser windowCloser;
    PresetCombo presetCombo;
    SaveWindow saveWindow;

    IconButton prevPresetButton { IconButton::previous };
    IconButton nextPresetButton { IconButton::next };
    IconButton resetButton { IconButton::reset };
    IconButton saveButton { IconButton::save };

    BypassComponent bypassComponent;
    InOutMeter inMeterLeft, inMeterRight, outMeterLeft, outMeterRight;
    BypassToggleButton powerButton;

    juce::Label filterSectionLabel, sidechainSectionLabel, reverbSectionLabel, driveSectionLabel, colorSectionLabel,
        mixSectionLabel;

    ClickThroughCombo reverbTypeCombo;

    LabelledFader input, output;
    LabelledKnob loCut, hiCut, duck;
    CaptionedToggle duckKey, driveFilter, cabIr;

    DistortionPositionControl distortionPosition;
    std::array<juce::ImageButton, 4> positionButtons;

    LabelledKnob preDelay, time, size, diffuse, detune, damp, width, blend;
    LabelledKnob pedal, amp, desk;

    juce::OwnedArray<DriveEditBox> editBoxes;

    bool pedalTabOpen = false, ampTabOpen = false, deskTabOpen = false;
    IconButton pedalTab { IconButton::driveTab };
    IconButton ampTab { IconButton::driveTab };
    IconButton deskTab { IconButton::driveTab };

    LabelledKnob loShelf, hiShelf, dryWet;
    CaptionedToggle mixLock;

private:
    // One stage power switch and what it enables: its knob, the knob's label unless it is a
    // drive stage's name, and a drive stage's edit boxes.
    struct PowerRow
    {
        juce::String id;
        LabelledKnob* knob;
        bool labelFollows;
        int stage; // a Stage, or -1 for none
    };

    std::array<PowerRow, 6> powerRows();
    void timerCallback() override;
    void installPowerClick (LabelledKnob& knob, const juce::String& powerId);

    // Raised by a power change off the message thread; the timer runs the power update.
    std::atomic<bool> powerUpdatePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrixEditorComponent)
};
