/*
 * Builds, wires and lays out the plug-in's editor. The section power switches act through
 * parameterChanged, which updates at once on the message thread and otherwise raises an atomic
 * flag for the timer to pick up; handleAsyncUpdate then enables or disables the knobs and edit
 * boxes. The main power button takes its own path, applyPowerState. The drive tabs open at most
 * one row of edit boxes at a time through updateDriveTabs. Children are added in stacking order,
 * which decides who gets the clicks where they overlap.
 */
#include "EditorComponent.h"

#include "BinaryData.h"
#include "Config.h"
#include "ParameterManagerAttachment.h"
#include "PluginProcessor.h"
#include "ScopedChangeGesture.h"
#include "Stylesheet.h"

namespace
{
using Processor = OndrixAudioProcessor;
using Stage = OndrixEditorComponent::Stage;

// Every caption and name is set in the Runic face at 14 pt and fits its box unsqueezed. Labels
// drop their side margins, or keep a small one where neighbours sit close (the edit-box
// captions stand 57 to 64 apart). The knob names keep their centres under the knobs but are a
// little wider than them, for "pre delay".
struct Lettering
{
    float pointHeight; // 0: the label's own font
    int sideMargin;
};

constexpr Lettering titleLettering { 14.0f, 0 }; // the section titles and the switch captions
constexpr Lettering editBoxLettering { 14.0f, 3 };
constexpr Lettering nameLettering { 0.0f, 0 }; // knob and fader names, in the label's own font

void fit (juce::Label& label, const Lettering& lettering)
{
    if (lettering.pointHeight > 0.0f)
        label.setFont (Stylesheet::RunicRegular.withPointHeight (lettering.pointHeight));
    label.setBorderSize ({ 1, lettering.sideMargin, 1, lettering.sideMargin });
    label.setMinimumHorizontalScale (1.0f);
}

// Captions under the image switches pass clicks through to the editor behind them.
void styleCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, juce::Colour::fromString ("#FFC1C1C1"));
    fit (label, titleLettering);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, true);
    parent.addAndMakeVisible (label);
}

void styleTitle (juce::Component& parent, juce::Label& label, const juce::String& text,
                 const Lettering& lettering = titleLettering)
{
    fit (label, lettering);
    label.setColour (juce::Label::textColourId, juce::Colour::fromString ("FFFFFFFF"));
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    parent.addAndMakeVisible (label);
}

// One row of the edit-box table. The record is a pointer to member, so the table needs no
// processor instance; the constructor applies it to the processor it was given to read the
// parameter id.
struct EditBoxSpec
{
    Processor::ParamData Processor::*record;
    const char* name;
    const char* caption;
    Stage stage;
    int x;
};

// In declaration order; the rows of the three stages share one line.
const EditBoxSpec editBoxSpecs[OndrixEditorComponent::numEditBoxes] = {
    { &Processor::loGainPedalParam, "pedal lo", "lo", Stage::pedal, 332 },
    { &Processor::hiGainPedalParam, "pedal hi", "hi", Stage::pedal, 394 },
    { &Processor::gainPedalParam, "pedal gain", "make-up", Stage::pedal, 458 },
    { &Processor::loGainAmpParam, "amp lo", "lo", Stage::amp, 270 },
    { &Processor::midGainAmpParam, "amp mid", "mid", Stage::amp, 332 },
    { &Processor::hiGainAmpParam, "amp hi", "hi", Stage::amp, 394 },
    { &Processor::presenceGainAmpParam, "amp presence", "presence", Stage::amp, 458 },
    { &Processor::gainAmpParam, "amp gain", "make-up", Stage::amp, 515 },
    { &Processor::loGainDeskParam, "desk lo", "lo", Stage::desk, 270 },
    { &Processor::midFreqDeskParam, "desk mid freq", "mid freq", Stage::desk, 332 },
    { &Processor::midGainDeskParam, "desk mid gain", "mid gain", Stage::desk, 394 },
    { &Processor::hiGainDeskParam, "desk hi", "hi", Stage::desk, 458 },
    { &Processor::gainDeskParam, "desk gain", "make-up", Stage::desk, 515 },
};

// Stacking orders of the boxes and of their captions (indices into editBoxSpecs).
constexpr int editBoxAddOrder[] = { 0, 4, 1, 6, 2, 3, 5, 7, 8, 9, 10, 11, 12 };
// Like the order above, this must hold each index from 0 to 12 once: a missing index would leave
// its caption without a parent and so never drawn. Later entries lie on top of earlier ones.
constexpr int editBoxCaptionOrder[] = { 0, 4, 1, 6, 2, 3, 9, 10, 5, 7, 8, 11, 12 };

constexpr int editBoxY = 360, editBoxWidth = 38, editBoxHeight = 16;
constexpr int knobSize = 48, knobLabelOffset = 45, knobLabelHeight = 14, knobLabelOverhang = 2;

} // namespace

//==============================================================================
OndrixEditorComponent::LabelledKnob::LabelledKnob (ondrix::ParameterManager& manager, const juce::String& id,
                                                   const juce::String& name, RotarySlider::FillType fill)
    : knob (manager, id, name, fill), label (knob)
{
    // The height of 0 in nameLettering skips the font change, so only the margins and the
    // squeezing limit are set here.
    fit (label.getLabel(), nameLettering);
}

OndrixEditorComponent::LabelledFader::LabelledFader (ondrix::ParameterManager& manager, const juce::String& id,
                                                     const juce::String& name)
    : slider (manager, id, name), label (slider)
{
    fit (label.getLabel(), nameLettering);
}

OndrixEditorComponent::CaptionedToggle::CaptionedToggle (ondrix::ParameterManager& manager, const juce::String& id)
    : toggle (manager, id)
{
}

OndrixEditorComponent::DriveEditBox::DriveEditBox (ondrix::ParameterManager& manager, const juce::String& id,
                                                   const juce::String& name, Stage s, int boxX)
    : box (manager, id, name), stage (s), x (boxX)
{
}

//==============================================================================
OndrixEditorComponent::OndrixEditorComponent (OndrixAudioProcessor& p)
    : processorRef (p),
      parameterManager (p.parameterManager),
      presetManager (p.presetManager.get()),
      presetWindow (*presetManager),
      presetCombo (*presetManager, presetWindow, windowCloser),
      saveWindow (p),
      inMeterLeft (p.effectChain, 0, InOutMeter::input),
      inMeterRight (p.effectChain, 1, InOutMeter::input),
      outMeterLeft (p.effectChain, 0, InOutMeter::output),
      outMeterRight (p.effectChain, 1, InOutMeter::output),
      powerButton (parameterManager, p.powerParam.id),
      reverbTypeCombo (parameterManager, p.reverbTypeParam.id),
      input (parameterManager, p.inputGainParam.id, "IN"),
      output (parameterManager, p.outputGainParam.id, "OUT"),
      loCut (parameterManager, p.filterLoCutParam.id, "lo cut", RotarySlider::FillFromStart),
      hiCut (parameterManager, p.filterHiCutParam.id, "hi cut", RotarySlider::FillFromEnd),
      duck (parameterManager, p.sidechainDuckParam.id, "duck", RotarySlider::FillFromStart),
      duckKey (parameterManager, p.duckKeyParam.id),
      driveFilter (parameterManager, p.driveFiltActiveParam.id),
      cabIr (parameterManager, p.cabIrParam.id),
      distortionPosition (parameterManager, p.distortionPosParam.id),
      preDelay (parameterManager, p.reverbPredelayParam.id, "pre delay", RotarySlider::FillFromStart),
      time (parameterManager, p.reverbTimeParam.id, "time", RotarySlider::FillFromStart),
      size (parameterManager, p.reverbSizeParam.id, "size", RotarySlider::FillFromStart),
      diffuse (parameterManager, p.reverbDiffuseParam.id, "diffuse", RotarySlider::FillFromStart),
      detune (parameterManager, p.reverbDetuneParam.id, "detune", RotarySlider::FillFromStart),
      damp (parameterManager, p.reverbDampParam.id, "damp", RotarySlider::FillFromStart),
      width (parameterManager, p.reverbWidthParam.id, "width", RotarySlider::FillFromStart),
      blend (parameterManager, p.reverbBlendParam.id, "blend", RotarySlider::FillFromStart),
      pedal (parameterManager, p.drivePedalParam.id, "pedal", RotarySlider::FillFromStart),
      amp (parameterManager, p.driveAmpParam.id, "amp", RotarySlider::FillFromStart),
      desk (parameterManager, p.driveDeskParam.id, "desk", RotarySlider::FillFromStart),
      loShelf (parameterManager, p.colorLoShelveParam.id, "lo shelf", RotarySlider::FillFromCentre),
      hiShelf (parameterManager, p.colorHiShelveParam.id, "hi shelf", RotarySlider::FillFromCentre),
      dryWet (parameterManager, p.mixParam.id, "dry wet", RotarySlider::FillFromStart),
      mixLock (parameterManager, p.mixLockParam.id)
{
    // Boxes are created in table order, so editBoxes[i] belongs to editBoxSpecs[i]. The stacking
    // orders and the caption lookup below index both by the same number.
    for (const auto& spec : editBoxSpecs)
        editBoxes.add (new DriveEditBox (parameterManager, (p.*spec.record).id, spec.name, spec.stage, spec.x));

    setWantsKeyboardFocus (true);

    // The destructor unregisters these same six ids. A switch added here needs its counterpart
    // there and a row in powerRows, or its changes would arrive without enabling anything.
    for (const auto* id : { &p.powerPedalParam.id, &p.powerAmpParam.id, &p.powerDeskParam.id, &p.powerColorHiParam.id,
                            &p.powerColorLoParam.id, &p.powerVerbParam.id })
        parameterManager.addParameterListener (*id, this);

    pluginLogo.setImage (juce::ImageCache::getFromMemory (BinaryData::plugin_logo_png, BinaryData::plugin_logo_pngSize));
    addAndMakeVisible (pluginLogo);
    companyLogo.setImage (juce::ImageCache::getFromMemory (BinaryData::company_logo_png, BinaryData::company_logo_pngSize));
    addAndMakeVisible (companyLogo);

    for (auto* c : std::initializer_list<juce::Component*> { &inMeterLeft, &inMeterRight, &input.slider, &input.label,
                                                             &outMeterLeft, &outMeterRight, &output.slider, &output.label,
                                                             &reverbTypeCombo, &loCut.knob, &loCut.label, &hiCut.knob,
                                                             &hiCut.label, &duck.knob, &duck.label, &duckKey.toggle })
        addAndMakeVisible (c);

    styleCaption (*this, duckKey.caption, "key");
    addAndMakeVisible (driveFilter.toggle);
    styleCaption (*this, driveFilter.caption, "filter");
    addAndMakeVisible (cabIr.toggle);
    styleCaption (*this, cabIr.caption, "cab ir");
    addAndMakeVisible (distortionPosition);

    for (int i = 0; i < (int) positionButtons.size(); ++i)
    {
        addAndMakeVisible (positionButtons[(size_t) i]);
        // The button only changes the combo's selection; the asynchronous notification lets the
        // combo's attachment pass it on to the parameter. Buttons and items pair up by index, so
        // the first button selects item 0, whatever its id.
        positionButtons[(size_t) i].onClick = [this, i]
        { distortionPosition.setSelectedId (distortionPosition.getItemId (i), juce::sendNotificationAsync); };
    }

    styleTitle (*this, filterSectionLabel, "FILTER");
    styleTitle (*this, sidechainSectionLabel, "SIDECHAIN");
    styleTitle (*this, reverbSectionLabel, "REVERB");
    styleTitle (*this, driveSectionLabel, "DRIVE");
    styleTitle (*this, colorSectionLabel, "COLOR");
    styleTitle (*this, mixSectionLabel, "MIX");

    for (auto* tab : { &pedalTab, &ampTab, &deskTab })
    {
        addAndMakeVisible (tab);
        tab->setClickingTogglesState (true);
    }

    for (const auto index : editBoxAddOrder)
        addAndMakeVisible (editBoxes[index]->box);
    for (const auto index : editBoxCaptionOrder)
        styleTitle (*this, editBoxes[index]->label, editBoxSpecs[index].caption, editBoxLettering);

    // The callbacks are set before the first update, but that update calls updateDriveTabs
    // directly and changes the tabs without notification, so none of them runs yet.
    for (auto* tab : { &pedalTab, &ampTab, &deskTab })
        tab->onClick = [this, tab] { updateDriveTabs (tab); };
    // No tab equals null, so all three rows start closed. Without this call the boxes made visible
    // above would lie over one another on their shared line.
    updateDriveTabs (nullptr);

    for (auto* knob : { &preDelay, &time, &size, &diffuse, &detune, &damp, &width })
    {
        addAndMakeVisible (knob->knob);
        addAndMakeVisible (knob->label);
    }
    addAndMakeVisible (blend.knob);
    installPowerClick (blend, p.powerVerbParam.id);
    addAndMakeVisible (blend.label);

    const std::pair<LabelledKnob*, const juce::String*> driveKnobs[] = { { &pedal, &p.powerPedalParam.id },
                                                                          { &amp, &p.powerAmpParam.id },
                                                                          { &desk, &p.powerDeskParam.id } };
    for (const auto& [knob, powerId] : driveKnobs)
    {
        addAndMakeVisible (knob->knob);
        // The flag true also reports presses on the knob's child components, which mouseDown needs
        // in order to tell a press on the knob from one elsewhere. The other knobs have no tab and
        // are not listened to.
        knob->knob.addMouseListener (this, true);
        installPowerClick (*knob, *powerId);
        addAndMakeVisible (knob->label);
    }

    addAndMakeVisible (loShelf.knob);
    installPowerClick (loShelf, p.powerColorLoParam.id);
    addAndMakeVisible (loShelf.label);
    addAndMakeVisible (hiShelf.knob);
    installPowerClick (hiShelf, p.powerColorHiParam.id);
    addAndMakeVisible (hiShelf.label);
    addAndMakeVisible (dryWet.knob);
    addAndMakeVisible (dryWet.label);
    addAndMakeVisible (mixLock.toggle);
    styleCaption (*this, mixLock.caption, "lock");

    addAndMakeVisible (presetCombo);
    addChildComponent (presetWindow);
    addAndMakeVisible (prevPresetButton);
    prevPresetButton.onClick = [this] { presetManager->incrementPreset (false); };
    addAndMakeVisible (nextPresetButton);
    nextPresetButton.onClick = [this] { presetManager->incrementPreset (true); };
    addAndMakeVisible (resetButton);
    resetButton.onClick = [this] { resetToDefaults(); };
    addAndMakeVisible (saveButton);
    saveButton.onClick = [this] { saveWindow.setVisible (true); };

    // Added hidden; a click that closes it also closes the preset browser through onClose.
    addChildComponent (windowCloser);
    windowCloser.onClose = [this] { presetCombo.setBrowserShown (false); };
    addChildComponent (bypassComponent);
    // Added after the bypass layer and so above it. The layer takes the clicks for everything
    // beneath, and a power button under it could not be used to switch back on.
    addAndMakeVisible (powerButton);
    // This callback runs for hovering and pressing too, not just for toggling; setting the
    // visibility to what it already is does nothing.
    powerButton.onStateChange = [this] { bypassComponent.setVisible (! powerButton.getToggleState()); };
    powerButton.onClick = [this]
    {
        // The browser is closed on a power click so that it does not stay open under the dimming
        // layer. The closer is tested as well, in case only one of the two is showing.
        if (presetWindow.isVisible() || windowCloser.isVisible())
            presetCombo.setBrowserShown (false);
        applyPowerState();
    };
    addChildComponent (saveWindow);

    // Listeners hear only of later changes, so the present switch values are read once here.
    // Otherwise a section that is already off would look enabled until its switch next moved.
    handleAsyncUpdate();
    startTimer (ParameterManagerAttachment::pollIntervalMs);
    // The power button took its state from its attachment before its callbacks existed.
    applyPowerState();
}

OndrixEditorComponent::~OndrixEditorComponent()
{
    auto& p = processorRef;
    // Unregistering comes first, so that no parameter change can call into this object while its
    // members are being destroyed. The ids must match those registered in the constructor.
    for (const auto* id : { &p.powerPedalParam.id, &p.powerAmpParam.id, &p.powerDeskParam.id, &p.powerColorHiParam.id,
                            &p.powerColorLoParam.id, &p.powerVerbParam.id })
        parameterManager.removeParameterListener (*id, this);
    stopTimer();
    cancelPendingUpdate();
}

//==============================================================================
std::array<OndrixEditorComponent::PowerRow, 6> OndrixEditorComponent::powerRows()
{
    auto& p = processorRef;
    // Each row gives the switch's id, the knob it enables, whether the knob's label follows, and
    // the stage whose edit boxes follow, with -1 for none. The three drive knobs keep their labels
    // enabled while their stage is off; the other three labels go grey with their knobs.
    return { { { p.powerPedalParam.id, &pedal, false, (int) Stage::pedal },
               { p.powerAmpParam.id, &amp, false, (int) Stage::amp },
               { p.powerDeskParam.id, &desk, false, (int) Stage::desk },
               { p.powerColorLoParam.id, &loShelf, true, -1 },
               { p.powerColorHiParam.id, &hiShelf, true, -1 },
               { p.powerVerbParam.id, &blend, true, -1 } } };
}

void OndrixEditorComponent::installPowerClick (LabelledKnob& knob, const juce::String& powerId)
{
    // The id is captured by copy, because the callback runs long after the reference passed in may
    // have ended.
    knob.knob.onPowerClick = [this, powerId]
    {
        const ondrix::ScopedChangeGesture gesture (parameterManager, powerId);
        // Exactly 0 counts as off and anything else as on, the same test as in handleAsyncUpdate:
        // 0 becomes 1, while 1 or any other value becomes 0. The gesture above stays alive until
        // the value is set.
        parameterManager.setValue (powerId, parameterManager.getValue (powerId) == 0.0f ? 1.0f : 0.0f);
    };
}

// Runs on whichever thread changed the switch. Neither argument is used, since handleAsyncUpdate
// rereads all six switches; several changes between two timer ticks therefore merge into one
// update.
void OndrixEditorComponent::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The update below covers whatever an earlier flag stood for. Clearing before reading
        // matters: a change on another thread during the update raises the flag again and is
        // picked up at the next tick, whereas clearing afterwards could lose it.
        powerUpdatePending.store (false, std::memory_order_relaxed);
        handleAsyncUpdate();
        return;
    }

    // Any other thread, the audio thread included: only raise the flag. Posting a message
    // would lock, may allocate and writes to a pipe.
    powerUpdatePending.store (true, std::memory_order_release);
}

void OndrixEditorComponent::timerCallback()
{
    // The exchange reads and clears in one step, so a flag raised in between is not lost. Its
    // acquire order pairs with the release store in parameterChanged, making visible here what the
    // other thread wrote before raising the flag.
    if (powerUpdatePending.exchange (false, std::memory_order_acquire))
        handleAsyncUpdate();
}

// Brings the knobs, labels and edit boxes in line with the six switches. Despite its name it is
// called directly, by the constructor, the timer and parameterChanged, always on the message
// thread as components require. It depends only on the current values, so running it twice does no
// harm.
void OndrixEditorComponent::handleAsyncUpdate()
{
    for (const auto& row : powerRows())
    {
        const bool on = parameterManager.getValue (row.id) != 0.0f;
        row.knob->knob.setEnabled (on);
        if (row.labelFollows)
            row.knob->label.setEnabled (on);

        for (auto* editBox : editBoxes)
        {
            // With the amp switch off, for example, its five boxes and their captions are
            // disabled, while the pedal's three and the desk's five keep to their own switches.
            // Hidden boxes are updated too, so a tab opened later shows the right state.
            if ((int) editBox->stage == row.stage)
            {
                editBox->box.setEnabled (on);
                editBox->label.setEnabled (on);
            }
        }
    }
}

void OndrixEditorComponent::applyPowerState()
{
    // The button's toggle state decides, not the parameter, so the attachment must have set it
    // before this runs. Only the meters are disabled; the other controls are merely covered and
    // keep their section states, so nothing has to be restored when the power comes back.
    const bool on = powerButton.getToggleState();
    bypassComponent.setVisible (! on);
    for (auto* meter : { &inMeterLeft, &inMeterRight, &outMeterLeft, &outMeterRight })
        meter->setEnabled (on);
}

//==============================================================================
void OndrixEditorComponent::updateDriveTabs (juce::Button* clicked)
{
    // The own flags are needed because a clicked tab has already toggled itself by now. With the
    // amp tab open, a click on the pedal tab gives pedal true, amp false and desk false; a second
    // click on the pedal tab turns its flag false and closes every row.
    pedalTabOpen = clicked == &pedalTab && ! pedalTabOpen;
    ampTabOpen = clicked == &ampTab && ! ampTabOpen;
    deskTabOpen = clicked == &deskTab && ! deskTabOpen;

    // No notification is sent, because it would run onClick and enter this method again, flipping
    // the flags a second time.
    pedalTab.setToggleState (pedalTabOpen, juce::dontSendNotification);
    ampTab.setToggleState (ampTabOpen, juce::dontSendNotification);
    deskTab.setToggleState (deskTabOpen, juce::dontSendNotification);

    for (auto* editBox : editBoxes)
    {
        // The rows share the same places, for instance pedal lo, amp mid and desk mid freq all at
        // x 332, so only the open stage's boxes may be visible.
        const bool shown = editBox->stage == Stage::pedal ? pedalTabOpen
                         : editBox->stage == Stage::amp   ? ampTabOpen
                                                          : deskTabOpen;
        editBox->box.setVisible (shown);
        editBox->label.setVisible (shown);
    }
}

void OndrixEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    // With every tab closed a press does nothing here: pressing a drive knob can switch from one
    // open row to another, but cannot open the first.
    if (! (ampTab.getToggleState() || deskTab.getToggleState() || pedalTab.getToggleState()))
        return;

    // A press inside a knob's own parts counts as a press on the knob.
    const auto pressed = [&e] (juce::Component& knob)
    { return e.eventComponent == &knob || knob.isParentOf (e.eventComponent); };

    // The notification runs onClick only where the state really changes. With the pedal row open,
    // a press on the amp knob opens amp and thereby closes pedal, and the last call finds nothing
    // to change. A press on the pedal knob changes none of the three, and a press on the
    // background closes the row.
    ampTab.setToggleState (pressed (amp.knob), juce::sendNotificationSync);
    deskTab.setToggleState (pressed (desk.knob), juce::sendNotificationSync);
    pedalTab.setToggleState (pressed (pedal.knob), juce::sendNotificationSync);
}

void OndrixEditorComponent::paint (juce::Graphics&) {}

//==============================================================================
void OndrixEditorComponent::resetToDefaults()
{
    const auto& bypassId = processorRef.hostBypassParam.id;

    for (const auto& [id, record] : parameterManager.getParameters())
    {
        // The host's bypass belongs to the host; resetting the controls must not un-bypass.
        if (id == bypassId)
            continue;

        // The record's default serves ids without a host parameter. Where there is one, its
        // default comes normalised and must be converted to the units setValue takes: 0.5 on a
        // linear range of 0 to 100 becomes 50.
        float value = record.defaultValue;
        if (auto* parameter = parameterManager.getParam (id))
            value = parameter->convertFrom0to1 (parameter->getDefaultValue());

        const ondrix::ScopedChangeGesture gesture (parameterManager, id);
        parameterManager.setValue (id, value);
    }

    // The library's current preset becomes the default preset, so the bar, the browser and the
    // session's record of the current preset all agree. The default preset has no file of its
    // own: the record names it by its name, which resolves to the default preset (or to a
    // preset file of that name, should the user have one).
    const auto defaultName = ondrix::PresetManager::Invalid.toString();
    presetManager->setCurrentPreset (OndrixAudioProcessor::getPresetRootDirectory().getChildFile (
                                         defaultName + juce::String (Config::PRESET_EXTENSION)),
                                     defaultName);

    // The bar is given its own caption with an empty file, so it reads DEFAULT PRESET rather than
    // the internal name used for the record above. The repaint is needed because assigning the
    // field does not redraw anything.
    presetCombo.shownPreset = ondrix::PresetManager::Preset (juce::File(), juce::Identifier ("DEFAULT PRESET"));
    presetCombo.repaint();
}

//==============================================================================
void OndrixEditorComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    // These three follow the editor's size, as they must cover all of it; every other position
    // below is a fixed pixel value.
    for (auto* c : std::initializer_list<juce::Component*> { &bypassComponent, &windowCloser, &saveWindow })
        c->setBounds (0, 0, w, h);

    powerButton.setBounds (44, 126, 12, 12);
    pluginLogo.setBounds (43, 35, 77, 57);
    companyLogo.setBounds (721, 35, 56, 57);
    presetCombo.setBounds (218, 47, 390, 30);
    presetWindow.setBounds (218, 85, 390, 300);
    prevPresetButton.setBounds (223, 57, 12, 12);
    nextPresetButton.setBounds (250, 57, 11, 11);
    saveButton.setBounds (567, 57, 11, 11);
    resetButton.setBounds (593, 57, 11, 11);

    inMeterLeft.setBounds (70, 162, 3, 161);
    inMeterRight.setBounds (90, 162, 3, 161);
    outMeterLeft.setBounds (738, 162, 3, 161);
    outMeterRight.setBounds (758, 162, 3, 161);

    for (auto* fader : { &input, &output })
    {
        fader->slider.setBounds (fader == &input ? 77 : 745, 165, 10, 165);
        const auto s = fader->slider.getBounds();
        // Centres a 40 wide label under the 10 wide fader: the input's starts at 77 + (10 - 40) /
        // 2 = 62 and sits at 165 + 165 + 10 = 340.
        fader->label.setBounds (s.getX() + (s.getWidth() - 40) / 2, s.getBottom() + 10, 40, 12);
    }

    // Titles keep their centres; the three long ones are wider than their columns' boxes.
    filterSectionLabel.setBounds (146, 148, 64, 14);
    sidechainSectionLabel.setBounds (136, 252, 84, 14);
    reverbSectionLabel.setBounds (382, 125, 61, 14);
    driveSectionLabel.setBounds (391, 260, 49, 14);
    colorSectionLabel.setBounds (618, 148, 64, 14);
    mixSectionLabel.setBounds (618, 252, 64, 14);

    pedalTab.setBounds (346, 345, 12, 12);
    ampTab.setBounds (408, 345, 12, 12);
    deskTab.setBounds (470, 345, 12, 12);

    for (auto* editBox : editBoxes)
    {
        editBox->box.setBounds (editBox->x, editBoxY, editBoxWidth, editBoxHeight);
        const auto b = editBox->box.getBounds();
        // The caption reaches 10 past the box on both sides. For the boxes at 458 and 515 that
        // gives 448 to 506 and 505 to 563, an overlap of one pixel that the side margin of 3 keeps
        // free of text.
        editBox->label.setBounds (b.getX() - 10, b.getY() + 20, juce::jmax (0, b.getWidth() + 20), juce::jmax (0, b.getHeight()));
    }

    reverbTypeCombo.setBounds (364, 148, 100, 16);

    const std::pair<LabelledKnob*, juce::Point<int>> knobs[] = {
        { &loCut, { 129, 170 } },   { &hiCut, { 180, 170 } },   { &duck, { 153, 268 } },   { &time, { 284, 130 } },
        { &preDelay, { 260, 184 } }, { &size, { 310, 184 } },   { &diffuse, { 360, 184 } }, { &detune, { 420, 184 } },
        { &damp, { 470, 184 } },     { &width, { 520, 184 } },  { &blend, { 496, 130 } },   { &pedal, { 328, 278 } },
        { &amp, { 390, 278 } },      { &desk, { 452, 278 } },   { &loShelf, { 601, 170 } }, { &hiShelf, { 652, 170 } },
        { &dryWet, { 626, 268 } },
    };
    for (const auto& [knob, at] : knobs)
    {
        knob->knob.setBounds (at.x, at.y, knobSize, knobSize);
        // The lo cut knob at (129, 170) gets a label at (127, 215), 52 wide, so both share the
        // centre x of 153.
        knob->label.setBounds (at.x - knobLabelOverhang, at.y + knobLabelOffset, knobSize + 2 * knobLabelOverhang,
                               knobLabelHeight);
    }

    duckKey.toggle.setBounds (203, 296, 16, 16);
    // The caption box starts inside the toggle, at 302 against 296 to 312, but its text is centred
    // near 320 and so appears below. The toggle's lower part stays clickable only because captions
    // let clicks through; the same holds for the other captioned toggles.
    duckKey.caption.setBounds (194, 302, 31, 36);
    driveFilter.toggle.setBounds (278, 256, 16, 16);
    driveFilter.caption.setBounds (264, 262, 41, 36);
    cabIr.toggle.setBounds (534, 256, 16, 16);
    cabIr.caption.setBounds (519, 262, 42, 36);

    // One x for each position button; more than four buttons would read past this array.
    const int positionX[] = { 316, 377, 439, 503 };
    for (size_t i = 0; i < positionButtons.size(); ++i)
        positionButtons[i].setBounds (positionX[i], 296, 11, 11);
    // This picture reaches from x 316 to 514 and down to 307, behind the knobs and the position
    // buttons. Those were added later, so they lie above it and still get their clicks.
    distortionPosition.setBounds (316, 174, 198, 133);

    mixLock.toggle.setBounds (606, 296, 16, 16);
    mixLock.caption.setBounds (595, 302, 35, 36);
}
