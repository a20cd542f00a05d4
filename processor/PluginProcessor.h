#pragma once

#include "ChainControls.h"
#include "Config.h"
#include "Effect.h"
#include "MixableProcessorWrapper.h"
#include "OndrixPluginProcessor.h"
#include "ParameterManager.h"
#include "PresetManager.h"
#include "SessionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>

class OndrixAudioProcessor : public juce::AudioProcessor,
                             public ondrix::OndrixPluginProcessor
{
public:
    using ParamData = ondrix::ParameterManager::ParamData;

    /** The type of the parameter state tree: the root of every session blob and preset file. */
    static inline const std::string k_stateId = Config::DISPLAY_NAME + "_state";

    OndrixAudioProcessor();
    ~OndrixAudioProcessor() override;

    const juce::String getName() const override { return juce::String (Config::DISPLAY_NAME); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The preset library's root folder (created when missing). */
    static juce::File getPresetRootDirectory();

    /** Saves the current state as a new preset in the "User" folder. The name goes through
        ondrix::PresetName first; a name that it refuses saves nothing. */
    void savePreset (juce::String name) override;

    /** The file savePreset would write for a typed name, or an empty File when ondrix::PresetName
        refuses the name. Never outside the given folder. */
    static juce::File userPresetFileFor (const juce::File& userFolder, const juce::String& typedName);

    /** What the preset library calls to apply a preset file's bytes. */
    void applyPreset (const void* data, int sizeInBytes);

private:
    // Declared before every member, so it is released only after they are all destroyed: held
    // from the start of the destructor, it keeps the message thread from running their timers
    // and callbacks while a host thread tears them down.
    std::optional<juce::MessageManagerLock> teardownLock;

public:
    // The parameter declarations. The editor takes the ids from here.
    ParamData powerParam;
    ParamData hostBypassParam;
    ParamData inputGainParam;
    ParamData outputGainParam;
    ParamData oversamplingParam;
    ParamData duckKeyParam;
    ParamData filterLoCutParam;
    ParamData filterHiCutParam;
    ParamData sidechainDuckParam;
    ParamData distortionPosParam;
    ParamData colorLoShelveParam;
    ParamData colorHiShelveParam;
    ParamData mixParam;
    ParamData mixLockParam;
    ParamData powerColorLoParam;
    ParamData powerColorHiParam;
    ParamData reverbTypeParam;
    ParamData reverbTimeParam;
    ParamData reverbSizeParam;
    ParamData reverbDiffuseParam;
    ParamData reverbDetuneParam;
    ParamData reverbDampParam;
    ParamData reverbWidthParam;
    ParamData reverbBlendParam;
    ParamData reverbPredelayParam;
    ParamData driveFiltActiveParam;
    ParamData powerVerbParam;
    ParamData drivePedalParam;
    ParamData loGainPedalParam;
    ParamData hiGainPedalParam;
    ParamData gainPedalParam;
    ParamData powerPedalParam;
    ParamData driveAmpParam;
    ParamData loGainAmpParam;
    ParamData midGainAmpParam;
    ParamData hiGainAmpParam;
    ParamData presenceGainAmpParam;
    ParamData gainAmpParam;
    ParamData powerAmpParam;
    ParamData driveDeskParam;
    ParamData loGainDeskParam;
    ParamData midFreqDeskParam;
    ParamData midGainDeskParam;
    ParamData hiGainDeskParam;
    ParamData gainDeskParam;
    ParamData powerDeskParam;
    ParamData cabIrParam;

    ondrix::ParameterManager parameterManager;
    std::unique_ptr<ondrix::PresetManager> presetManager;
    Effect effectChain;
    // What the parameter callbacks set the chain with.
    ChainControls chainControls { effectChain };
    ondrix::MixableProcessorWrapper<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>> bypassDelay;

private:
    void fillParameterRecords();
    juce::Array<ParamData> recordsInRegistrationOrder() const;
    void processPiece (juce::AudioBuffer<float>& piece);

    std::unique_ptr<SessionState> sessionState;

    // Holds the side-chain when the host's buffer shares its channels with the main output.
    juce::AudioBuffer<float> sidechainCopy;
    // The prepared block size: longer blocks run in pieces of this size. Unprepared, none split.
    int maxPieceSize = std::numeric_limits<int>::max();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrixAudioProcessor)
};
