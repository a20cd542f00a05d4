/*
 * Turns parameter values into effect-chain settings by storing one lambda in each record's
 * onChange. Many lambdas pass their value straight to one stage; the helpers above install cover
 * recurring cases such as powering a filter by its gain or reaching every reverb algorithm.
 * install must run before the records are copied for registration, because a lambda stored
 * afterwards would be missing from those copies.
 */
#include "ParameterCallbacks.h"

#include "PluginProcessor.h"

namespace
{
bool isOn (float v)
{
    return v > 0.5f;
}

// A tone filter at 0 dB is switched off, so it costs no filtering.
void setFilterGain (BiquadFilter& filter, float db)
{
    filter.setGainDb (db);
    filter.setIsPowered (db != 0.0f);
}

void setMixOn (ondrix::MixableEffectBase& effect, bool on)
{
    // Goes through the mix and leaves the power flag alone, because setFilterGain already drives
    // that flag from the gain. Turning a shelf back on therefore does not revive one whose gain is
    // 0 dB.
    effect.setMix (on ? 100.0 : 0.0);
}

void setGainDb (ondrix::MixableProcessorWrapper<juce::dsp::Gain<float>>& stage, float db)
{
    stage.processor.setGainDecibels (db);
}

template <typename Fn>
void forEachAlgorithm (EmberReverb& reverb, Fn&& fn)
{
    // Sets the algorithms that are not selected too, so that a later change of reverb type finds
    // them with the current time, size, detune and damping.
    for (int i = 0; i < EmberReverb::numAlgorithms; ++i)
        fn (reverb.getAlgorithm (i));
}
} // namespace

void ParameterCallbacks::install (OndrixAudioProcessor& p)
{
    // The lambdas outlive this function. Capturing these local references by reference binds to
    // the processor's own members, so the callbacks stay valid as long as the processor does.
    auto& chain = p.effectChain;
    auto& reverb = chain.reverb;
    auto& pedal = chain.pedal;
    auto& amp = chain.amp;
    auto& desk = chain.desk;

    // The chain runs only while the plug-in is on and the host does not bypass it.
    p.powerParam.onChange = [&p] (float v)
    {
        // Each callback receives only its own value, so both switches are remembered on the
        // processor. If power is turned on during a host bypass, powerOn becomes true but the
        // chain stays off until the bypass ends.
        p.powerOn = isOn (v);
        p.effectChain.setIsPowered (p.powerOn && ! p.hostBypassed);
    };
    p.hostBypassParam.onChange = [&p] (float v)
    {
        p.hostBypassed = isOn (v);
        p.effectChain.setIsPowered (p.powerOn && ! p.hostBypassed);
    };

    p.inputGainParam.onChange = [&chain] (float v) { setGainDb (chain.inputGain, v); };
    p.outputGainParam.onChange = [&chain] (float v) { setGainDb (chain.outputGain, v); };
    p.oversamplingParam.onChange = [] (float) {};
    p.duckKeyParam.onChange = [&chain] (float v) { chain.useSidechainKey = isOn (v); };

    // The reverb's own copies of the cut filters take over when they leave the drive path.
    p.filterLoCutParam.onChange = [&chain, &reverb] (float v)
    {
        // Both copies get each new cutoff, whichever is running, so that moving the filters with
        // drive_filt_active does not bring back an old frequency.
        chain.loCut.setFrequency (v);
        reverb.getLoCut().setFrequency (v);
    };
    p.filterHiCutParam.onChange = [&chain, &reverb] (float v)
    {
        chain.hiCut.setFrequency (v);
        reverb.getHiCut().setFrequency (v);
    };
    p.driveFiltActiveParam.onChange = [&chain, &reverb] (float v)
    {
        const bool onDrivePath = isOn (v);
        chain.loCut.setIsPowered (onDrivePath);
        chain.hiCut.setIsPowered (onDrivePath);
        reverb.getHiCut().setIsPowered (! onDrivePath);
        reverb.getLoCut().setIsPowered (! onDrivePath);
    };

    // Maps 0 to 100 percent onto a threshold from 0 down to -36: a setting of 50 gives -18.
    p.sidechainDuckParam.onChange = [&chain] (float v) { chain.compressor.setThreshold (-36.0f * v / 100.0f); };
    p.distortionPosParam.onChange = [&chain] (float v) { chain.reverbPosition = (int) v; };

    p.colorLoShelveParam.onChange = [&chain] (float v) { setFilterGain (chain.colorLoShelf, v); };
    p.colorHiShelveParam.onChange = [&chain] (float v) { setFilterGain (chain.colorHiShelf, v); };
    p.powerColorHiParam.onChange = [&chain] (float v) { setMixOn (chain.colorHiShelf, isOn (v)); };
    p.powerColorLoParam.onChange = [&chain] (float v) { setMixOn (chain.colorLoShelf, isOn (v)); };

    p.mixParam.onChange = [&chain] (float v) { chain.setMix (v); };
    p.mixLockParam.onChange = [] (float) {};

    p.reverbTypeParam.onChange = [&reverb] (float v) { reverb.selectAlgorithm ((int) v); };
    p.reverbTimeParam.onChange = [&reverb] (float v) { forEachAlgorithm (reverb, [v] (ReverbApi& a) { a.setTime (v); }); };
    // Halved, so the 0 to 100 percent knob reaches the algorithms as 0 to 50; the default of 50
    // arrives as 25.
    p.reverbSizeParam.onChange = [&reverb] (float v) { forEachAlgorithm (reverb, [v] (ReverbApi& a) { a.setSize (0.5f * v); }); };
    p.reverbDiffuseParam.onChange = [&reverb] (float v) { reverb.setDiffuse (v); };
    p.reverbDetuneParam.onChange = [&reverb] (float v) { forEachAlgorithm (reverb, [v] (ReverbApi& a) { a.setDetune (v); }); };
    p.reverbDampParam.onChange = [&reverb] (float v) { forEachAlgorithm (reverb, [v] (ReverbApi& a) { a.setDamp (v); }); };
    // Inverted: a full width of 100 gives a coefficient of 0, and a width of 0 gives 1.
    p.reverbWidthParam.onChange = [&reverb] (float v) { reverb.setWidthCoefficient ((100.0 - (double) v) / 100.0); };
    p.reverbBlendParam.onChange = [&reverb] (float v) { reverb.setMix (v); };
    p.reverbPredelayParam.onChange = [&reverb] (float v) { reverb.setPreDelayMs (v); };
    p.powerVerbParam.onChange = [&reverb] (float v) { reverb.setIsPowered (isOn (v)); };

    // The drive stages set their drive and compensation gains and fade dry at zero drive.
    p.drivePedalParam.onChange = [&pedal] (float v) { pedal.setDrive (v); };
    p.loGainPedalParam.onChange = [&pedal] (float v) { setFilterGain (pedal.lowBand, v); };
    p.hiGainPedalParam.onChange = [&pedal] (float v)
    {
        setFilterGain (pedal.midBandLow, v);
        setFilterGain (pedal.midBandHigh, v);
    };
    p.gainPedalParam.onChange = [&pedal] (float v) { pedal.outputGain.setGainDb (v); };
    p.powerPedalParam.onChange = [&pedal] (float v) { pedal.setIsPowered (isOn (v)); };

    p.driveAmpParam.onChange = [&amp] (float v) { amp.setDrive (v); };
    p.loGainAmpParam.onChange = [&amp] (float v) { setFilterGain (amp.eqLow, v); };
    p.midGainAmpParam.onChange = [&amp] (float v) { setFilterGain (amp.eqMid, v); };
    p.hiGainAmpParam.onChange = [&amp] (float v) { setFilterGain (amp.eqHighMid, v); };
    p.presenceGainAmpParam.onChange = [&amp] (float v) { setFilterGain (amp.eqHighShelf, v); };
    p.gainAmpParam.onChange = [&amp] (float v) { amp.outputGain.setGainDb (v); };
    p.powerAmpParam.onChange = [&amp] (float v) { amp.setIsPowered (isOn (v)); };
    p.cabIrParam.onChange = [&amp] (float v) { amp.cabinet.setIsPowered (isOn (v)); };

    p.driveDeskParam.onChange = [&desk] (float v) { desk.setDrive (v); };
    p.loGainDeskParam.onChange = [&desk] (float v) { setFilterGain (desk.lowShelf, v); };
    // Only retunes the peak. Whether the filter is powered depends on the mid gain, so at 0 dB a
    // new frequency just waits there.
    p.midFreqDeskParam.onChange = [&desk] (float v) { desk.midPeak.setFrequency (v); };
    p.midGainDeskParam.onChange = [&desk] (float v) { setFilterGain (desk.midPeak, v); };
    p.hiGainDeskParam.onChange = [&desk] (float v) { setFilterGain (desk.highShelf, v); };
    p.gainDeskParam.onChange = [&desk] (float v) { desk.outputGain.setGainDb (v); };
    p.powerDeskParam.onChange = [&desk] (float v) { desk.setIsPowered (isOn (v)); };
}
