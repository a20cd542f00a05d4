/*
 * Declares the plug-in's parameters, runs its audio and ties presets and session state to them.
 * The constructor fills the parameter records, registers copies of them, and only then makes the
 * preset manager and the session state that work on the registered values. Each processBlock first
 * dispatches waiting parameter changes into the effect chain, then sends the audio through
 * processPiece in pieces no longer than prepareToPlay allowed for. Preset data comes back through
 * applyPreset, which puts it on top of any waiting session restore and keeps the values that
 * belong to the session.
 */
#include "PluginProcessor.h"

#include "ParameterCallbacks.h"
#include "ParameterText.h"
#include "PresetName.h"

#include <cmath>
#include <map>

namespace
{
using ParamData = OndrixAudioProcessor::ParamData;

// The last argument is a skew of 1, so equal knob travel gives equal steps in value.
juce::NormalisableRange<float> linear (float start, float end, float interval)
{
    return { start, end, interval, 1.0f };
}

juce::NormalisableRange<float> logFrequency (float start, float end)
{
    return ParamData::generateFrequencyRange (start, end, 0.0f, 1.0f);
}

void declareBool (ParamData& p, const char* id, const char* name, bool on)
{
    p.type = ParamData::boolType;
    p.id = id;
    p.name = name;
    p.defaultValue = on ? 1.0f : 0.0f;
}

// The value is the index of the choice, so the range ends at the last index: four choices give 0
// to 3. defaultIndex counts from zero as well.
void declareChoice (ParamData& p, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    p.type = ParamData::choiceType;
    p.id = id;
    p.name = name;
    p.choices = choices;
    p.range = { 0.0f, (float) (choices.size() - 1), 0.0f, 1.0f };
    p.defaultValue = (float) defaultIndex;
}

void declareFloat (ParamData& p, const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue,
                   const char* label, ParameterText::ToText toText)
{
    p.type = ParamData::floatType;
    p.id = id;
    p.name = name;
    p.range = range;
    p.defaultValue = defaultValue;
    p.label = label;
    p.stringFromValue = std::move (toText);
}

// The range is symmetrical around a default of 0 dB, in steps of 0.1: a limit of 24 gives -24 to
// +24 dB.
void declareGain (ParamData& p, const char* id, const char* name, float limit)
{
    declareFloat (p, id, name, linear (-limit, limit, 0.1f), 0.0f, "dB", ParameterText::gain);
}

void declarePercent (ParamData& p, const char* id, const char* name, float interval, float defaultValue)
{
    declareFloat (p, id, name, linear (0.0f, 100.0f, interval), defaultValue, "%", ParameterText::wholeNumber ("%"));
}

void declareFrequency (ParamData& p, const char* id, const char* name, float start, float end, float defaultValue)
{
    declareFloat (p, id, name, logFrequency (start, end), defaultValue, "Hz", ParameterText::frequency);
    // Frequency texts switch to kHz from 1000 Hz on, so the leading number alone is not the value:
    // "2.5khz" has to come back as 2500, not 2.5.
    p.valueFromString = ParameterText::frequencyFromText;
}

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

//==============================================================================
OndrixAudioProcessor::OndrixAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    bypassDelay.processor.reset();

    // Has to come before the registration: the array passed there holds copies of the records, so
    // a field or callback set on a member afterwards would not be in them.
    fillParameterRecords();
    parameterManager.registerParameters (recordsInRegistrationOrder(), *this, k_stateId);
    parameterManager.addStateProperty (SessionState::scaleProperty);

    presetManager = std::make_unique<ondrix::PresetManager> (*this, parameterManager, getPresetRootDirectory(),
                                                             juce::String (Config::PRESET_EXTENSION), nullptr,
                                                             juce::String (Config::DEF_PRESET_NAME));
    // Every preset the manager hands to this loader goes through applyPreset. sessionState is
    // still null at this point, which is why applyPreset tests it before use.
    presetManager->presetLoader = [this] (const void* data, int size) { applyPreset (data, size); };

    sessionState = std::make_unique<SessionState> (parameterManager);
}

OndrixAudioProcessor::~OndrixAudioProcessor()
{
    // Hosts may destroy the plug-in on a thread of their own (LV2 hosts do) while the message
    // thread runs the parameter tree's flush timer and the session's callbacks.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    // On the message thread nothing can run in between, so no lock is taken, and without a message
    // manager there is nothing to wait for. The lock is a member, not a local, so it is still held
    // when this body ends and the destruction of the members begins.
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        teardownLock.emplace();
}

void OndrixAudioProcessor::fillParameterRecords()
{
    declareBool (powerParam, "power", "Power", true);
    declareBool (hostBypassParam, "host_bypass", "Host Bypass", false);
    declareGain (inputGainParam, "input_gain", "Input Gain", 24.0f);
    declareGain (outputGainParam, "output_gain", "Output Gain", 24.0f);
    declareChoice (oversamplingParam, "oversampling", "Oversampling", { "1x", "2x", "4x", "8x" }, 0);
    // The declare helpers leave this flag alone, so it is set on the record after its declaration
    // and before the record is copied for registration.
    oversamplingParam.exposedToHost = false;
    declareBool (duckKeyParam, "duck_key", "Sidechain Key", false);
    // Both cuts start at the outer end of their shared range, the low one at 20 Hz and the high
    // one at 20 kHz.
    declareFrequency (filterLoCutParam, "Filter Lo Cut", "filter_lo_Cut", 20.0f, 20000.0f, 20.0f);
    declareFrequency (filterHiCutParam, "Filter Hi Cut", "filter_hi_cut", 20.0f, 20000.0f, 20000.0f);
    declarePercent (sidechainDuckParam, "sidechain_duck", "Sidechain Duck", 1.0f, 0.0f);
    declareChoice (distortionPosParam, "distortion_pos", "Distortion Position",
                   { "Position 1", "Position 2", "Position 3", "Position 4" }, 3);
    declareGain (colorLoShelveParam, "Color Lo Shelve", "color_lo_shelve", 12.0f);
    declareGain (colorHiShelveParam, "Color Hi Shelve", "color_hi_shelve", 12.0f);
    declarePercent (mixParam, "Mix", "mix", 1.0f, 100.0f);
    declareBool (mixLockParam, "mix_lock", "Mix Lock", false);
    // Besides this flag, applyPreset hands the lock's current value to the load as a held one.
    mixLockParam.followsPresets = false;
    declareBool (powerColorHiParam, "power_color_hi", "Color Hi Power", true);
    declareBool (powerColorLoParam, "power_color_lo", "Color Lo Power", true);

    declareChoice (reverbTypeParam, "reverb_type", "Reverb Type", { "Plate", "Hall", "Spring" }, 1);
    // Half the knob travel is 5 s.
    const auto timeSkew = (float) (std::log (0.5) / std::log ((5.0 - 0.1) / (25.0 - 0.1)));
    // The skew comes to about 0.426: 5 s lies 4.9 / 24.9, or about 0.197, of the way up the range,
    // and 0.197 to the power 0.426 is 0.5. The short times thus get the finer half of the travel.
    declareFloat (reverbTimeParam, "reverb_time", "Reverb Time", { 0.1f, 25.0f, 0.01f, timeSkew }, 5.0f, "s",
                  ParameterText::seconds);
    // The interval of 10 leaves eleven sizes, 0, 10, 20 and so on up to 100.
    declarePercent (reverbSizeParam, "reverb_size", "Reverb Size", 10.0f, 50.0f);
    declarePercent (reverbDiffuseParam, "reverb_diffuse", "Reverb Diffuse", 1.0f, 100.0f);
    declarePercent (reverbDetuneParam, "reverb_detune", "Reverb Detune", 1.0f, 5.0f);
    declareFrequency (reverbDampParam, "reverb_damp", "Reverb Damp", 20.0f, 20000.0f, 10000.0f);
    declarePercent (reverbWidthParam, "reverb_width", "Reverb Width", 1.0f, 100.0f);
    declarePercent (reverbBlendParam, "reverb_blend", "Reverb Blend", 1.0f, 0.0f);
    declareFloat (reverbPredelayParam, "reverb_predelay", "Reverb Pre Delay", linear (0.0f, 100.0f, 1.0f), 10.0f, "ms",
                  ParameterText::wholeNumber ("ms"));
    declareBool (powerVerbParam, "power_verb", "Reverb Power", true);
    declareBool (driveFiltActiveParam, "drive_filt_active", "Drive Filters Active", true);

    declarePercent (drivePedalParam, "drive_pedal", "Drive Pedal", 1.0f, 0.0f);
    declareGain (loGainPedalParam, "lo_gain_pedal", "Lo Gain Pedal", 12.0f);
    declareGain (hiGainPedalParam, "hi_gain_pedal", "Hi Gain Pedal", 12.0f);
    declareGain (gainPedalParam, "gain_pedal", "Make-Up Gain Pedal", 24.0f);
    declareBool (powerPedalParam, "power_pedal", "Pedal Power", true);

    declarePercent (driveAmpParam, "drive_amp", "Drive Amp", 1.0f, 0.0f);
    declareGain (loGainAmpParam, "lo_gain_amp", "Lo Gain Amp", 12.0f);
    declareGain (midGainAmpParam, "mid_gain_amp", "Mid Gain Amp", 12.0f);
    declareGain (hiGainAmpParam, "hi_gain_amp", "Hi Gain Amp", 12.0f);
    declareGain (presenceGainAmpParam, "presence_gain_amp", "Presence Gain Amp", 12.0f);
    declareGain (gainAmpParam, "gain_amp", "Make-Up Gain Amp", 24.0f);
    declareBool (powerAmpParam, "power_amp", "Amp Power", true);
    declareBool (cabIrParam, "cab_ir", "Cab IR Enabled", true);

    declarePercent (driveDeskParam, "drive_desk", "Drive Desk", 1.0f, 0.0f);
    declareGain (loGainDeskParam, "lo_gain_desk", "Lo Gain Desk", 15.0f);
    declareFrequency (midFreqDeskParam, "mid_freq_desk", "Mid Freq Desk", 330.0f, 6500.0f, 480.0f);
    declareGain (midGainDeskParam, "mid_gain_desk", "Mid Gain Desk", 15.0f);
    declareGain (hiGainDeskParam, "hi_gain_desk", "Hi Gain Desk", 15.0f);
    declareGain (gainDeskParam, "gain_desk", "Gain Desk", 24.0f);
    declareBool (powerDeskParam, "power_desk", "Desk Power", true);

    ParameterCallbacks::install (*this);
}

juce::Array<OndrixAudioProcessor::ParamData> OndrixAudioProcessor::recordsInRegistrationOrder() const
{
    // A new parameter needs its record listed here as well as declared above, or it is never
    // registered. Hosts may refer to parameters by position, so moving an entry can affect
    // automation stored that way.
    return { powerParam,          hostBypassParam,    inputGainParam,       outputGainParam,     oversamplingParam,
             duckKeyParam,        filterLoCutParam,   filterHiCutParam,     sidechainDuckParam,  distortionPosParam,
             colorLoShelveParam,  colorHiShelveParam, mixParam,             mixLockParam,        powerColorHiParam,
             powerColorLoParam,   reverbTypeParam,    reverbTimeParam,      reverbSizeParam,     reverbDiffuseParam,
             reverbDetuneParam,   reverbDampParam,    reverbWidthParam,     reverbBlendParam,    reverbPredelayParam,
             powerVerbParam,      driveFiltActiveParam, drivePedalParam,    loGainPedalParam,    hiGainPedalParam,
             gainPedalParam,      powerPedalParam,    driveAmpParam,        loGainAmpParam,      midGainAmpParam,
             hiGainAmpParam,      presenceGainAmpParam, gainAmpParam,       powerAmpParam,       cabIrParam,
             driveDeskParam,      loGainDeskParam,    midFreqDeskParam,     midGainDeskParam,    hiGainDeskParam,
             gainDeskParam,       powerDeskParam };
}

//==============================================================================
bool OndrixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main buses are judged; the side-chain's layout has no say. Mono to mono, stereo to
    // stereo and mono to stereo pass, stereo to mono does not. A disabled main output fails the
    // first test, and a disabled main input matches no accepted output.
    const auto out = layouts.getMainOutputChannelSet();
    const auto in = layouts.getMainInputChannelSet();
    if (! isMonoOrStereo (out))
        return false;
    if (out == juce::AudioChannelSet::stereo() && in == juce::AudioChannelSet::mono())
        return true;
    return in == out;
}

juce::AudioProcessorParameter* OndrixAudioProcessor::getBypassParameter() const
{
    // Once a processor returns a bypass parameter, JUCE leaves the bypassing to processBlock. The
    // value gets there through hostBypassParam's callback, which hands it to the chain controls.
    return parameterManager.getParam (hostBypassParam.id);
}

//==============================================================================
void OndrixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The inputs count the side-chain too: stereo with a stereo side-chain makes 4 channels
    // against 2 outputs, so 4 are prepared.
    const auto channels = (juce::uint32) juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), channels };

    bypassDelay.prepare (spec);
    // The diffusion response is made in preparation and runs from the first block: make it for
    // the amount the session holds now, not for the section's initial one.
    effectChain.reverb.setDiffuse (parameterManager.getValue (reverbDiffuseParam.id));
    effectChain.prepare (spec);

    // At least 1, because the spec's block size was raised to that. With 0 the loop in
    // processBlock would never advance.
    maxPieceSize = (int) spec.maximumBlockSize;
    // Allocates here, off the audio path. The last argument keeps the memory when a later setSize
    // asks for less, which processPiece relies on.
    sidechainCopy.setSize ((int) channels, maxPieceSize, false, false, true);
}

void OndrixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    effectChain.reverb.setNonRealtime (isNonRealtime());
    // Runs once per host block and before any audio, so all pieces of a long block are processed
    // with the same parameter values.
    parameterManager.dispatchPendingChanges();

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = juce::jmin (getTotalNumOutputChannels(), numChannels);

    // Output channels without an input channel of the same index may hold leftovers, so they are
    // silenced. With a mono input and a stereo side-chain there are 3 inputs for 2 outputs, and
    // nothing is cleared.
    for (int ch = totalIn; ch < totalOut; ++ch)
        buffer.clear (ch, 0, numSamples);

    // A block longer than the prepared size runs as the host would have sent it in prepared-size
    // blocks: the side-chain copy has room for one of them, and taking more would allocate.
    if (numSamples <= maxPieceSize)
    {
        processPiece (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += maxPieceSize)
    {
        // The piece refers to the host's own samples from start on and copies nothing, so the
        // processing writes straight into the host's buffer. With 1000 samples and a prepared size
        // of 512 the pieces are 512 and 488 long.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start,
                                        juce::jmin (maxPieceSize, numSamples - start));
        processPiece (piece);
    }
}

void OndrixAudioProcessor::processPiece (juce::AudioBuffer<float>& piece)
{
    const auto numSamples = piece.getNumSamples();
    const auto numChannels = piece.getNumChannels();
    // Both counts are capped at the channels the buffer really has, so the channel indices below
    // stay inside it.
    const auto mainIn = juce::jmin (getMainBusNumInputChannels(), numChannels);
    const auto mainOut = juce::jmin (getMainBusNumOutputChannels(), numChannels);

    auto* sidechainBus = getBusCount (true) > 1 ? getBus (true, 1) : nullptr;
    // The side-chain's channels follow the main input's in the buffer, so at most numChannels -
    // mainIn of them can be there. Mono with a stereo side-chain in a 3-channel buffer gives 2; a
    // missing or disabled bus gives 0.
    const auto sidechainChannels = sidechainBus != nullptr && sidechainBus->isEnabled()
                                       ? juce::jmax (0, juce::jmin (sidechainBus->getNumberOfChannels(), numChannels - mainIn))
                                       : 0;

    auto* const* channels = piece.getArrayOfWritePointers();

    // With a mono input and a stereo output the side-chain's first channel is also output
    // channel 1: keep the key before the main bus is written.
    const bool sidechainSharesOutput = sidechainChannels > 0 && mainIn < mainOut;
    if (sidechainSharesOutput)
    {
        // Only sets the shape. Because processBlock limits numSamples to the prepared size, the
        // memory from prepareToPlay is reused.
        sidechainCopy.setSize (sidechainChannels, numSamples, false, false, true);
        for (int ch = 0; ch < sidechainChannels; ++ch)
            sidechainCopy.copyFrom (ch, 0, piece, mainIn + ch, 0, numSamples);
    }
    // Reads the saved key if there is one, and otherwise the side-chain's channels where they lie
    // in the buffer. Without a side-chain the view has no channels, so the chain gets an empty
    // buffer rather than a null pointer.
    juce::AudioBuffer<float> sidechainView (sidechainSharesOutput ? sidechainCopy.getArrayOfWritePointers() : channels + mainIn,
                                            sidechainChannels, numSamples);

    // Spreads the mono input to both outputs. This overwrites channel 1, so it has to stay below
    // the copy of the key.
    if (mainIn == 1 && mainOut == 2)
        piece.copyFrom (1, 0, piece, 0, 0, numSamples);

    effectChain.sidechainBuffer = &sidechainView;
    effectChain.process (channels, mainOut, numSamples);
    // The view is a local, so the chain's pointer to it must be cleared before this method
    // returns.
    effectChain.sidechainBuffer = nullptr;
}

void OndrixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The whole buffer goes through the delay, side-chain channels included. Neither the effect
    // chain nor the dispatch of parameter changes runs here.
    bypassDelay.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

//==============================================================================
void OndrixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    sessionState->write (destData);
}

void OndrixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The restore may still be waiting when this returns; applyPreset settles it before it loads
    // anything.
    sessionState->restore (data, sizeInBytes);
}

juce::File OndrixAudioProcessor::getPresetRootDirectory()
{
    const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Quorlane")
                          .getChildFile (juce::String (Config::DISPLAY_NAME))
                          .getChildFile ("Presets");
    // Tested on each call, so a folder removed while the plug-in runs is made again at the next
    // save, with any missing parent folders.
    if (! root.isDirectory())
        root.createDirectory();
    return root;
}

juce::File OndrixAudioProcessor::userPresetFileFor (const juce::File& userFolder, const juce::String& typedName)
{
    const auto checked = ondrix::PresetName::check (typedName);
    // An empty File stands for "no usable name", and savePreset tests for it.
    if (! checked.isValid())
        return {};

    // Gives a free name, so an existing preset is not overwritten: with "Lead" taken, the next one
    // becomes "Lead2". The false leaves out the brackets around the number.
    const auto file = userFolder.getNonexistentChildFile (checked.name, juce::String (Config::PRESET_EXTENSION), false);
    // A name that reads as a path could resolve to another folder. Such a file is refused, so
    // presets are saved directly in the user folder only.
    return file.getParentDirectory() == userFolder ? file : juce::File();
}

void OndrixAudioProcessor::savePreset (juce::String name)
{
    const auto user = getPresetRootDirectory().getChildFile (ondrix::PresetManager::UserCat.toString());
    if (! user.isDirectory())
        user.createDirectory();

    const auto file = userPresetFileFor (user, name);
    // For a refused name nothing is written, and the caller gets no result.
    if (file != juce::File())
        presetManager->savePreset (file);
}

void OndrixAudioProcessor::applyPreset (const void* data, int sizeInBytes)
{
    // A host's restore that is still waiting came first: the preset goes on top of it.
    if (sessionState != nullptr)
        sessionState->settlePendingRestore();

    // A reference to the tree's state member, not a copy: if the load puts another tree there, the
    // lines after it still write to the current one.
    auto& state = parameterManager.getValueTreeState()->state;
    // These three are taken before the load, which may overwrite them.
    const auto scale = state[SessionState::scaleProperty];
    const auto mix = parameterManager.getValue (mixParam.id);
    const auto lock = parameterManager.getValue (mixLockParam.id);

    // The lock keeps its value from before the load, not the audio thread's last view of it.
    std::map<juce::String, float> held { { mixLockParam.id, lock } };
    // With the lock on and the mix at 30, a preset that stores 100 leaves the mix at 30. With the
    // lock off, mix is not held and follows the preset.
    if (lock > 0.5f)
        held.emplace (mixParam.id, mix);

    if (! parameterManager.loadPresetState (data, sizeInBytes, held))
        return;

    // The scale belongs to the session, not to the preset. If the session had none, one that came
    // with the preset is removed; otherwise the old value is put back. The null undo manager keeps
    // both out of any undo history.
    if (scale.isVoid())
        state.removeProperty (SessionState::scaleProperty, nullptr);
    else
        state.setProperty (SessionState::scaleProperty, scale, nullptr);
}

// JUCE's plug-in wrappers call this by name for each new instance and take ownership of the
// processor it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrixAudioProcessor();
}
