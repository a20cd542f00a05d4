/*
 * Connects the processor's parameter records to its ChainControls, one callback per record.
 * install runs once the records are declared and before they are registered, because registration
 * takes copies of them, callbacks included. From then on a dispatched change calls its record's
 * onChange, which passes the value on in the parameter's own units, turns it into a switch, or
 * casts it to a choice index.
 */
#include "ParameterCallbacks.h"

#include "PluginProcessor.h"

namespace
{
// Switch parameters arrive as floats declared with 0 or 1, so the middle decides: 1.0 is on, while
// 0.0 and exactly 0.5 are off.
bool isOn (float v)
{
    return v > 0.5f;
}
} // namespace

void ParameterCallbacks::install (OndrixAudioProcessor& p)
{
    // The lambdas capture the processor's own chainControls through this reference, not a local
    // object, so they stay usable after install returns, for as long as the processor lives.
    auto& c = p.chainControls;

    p.powerParam.onChange = [&c] (float v) { c.power (isOn (v)); };
    p.hostBypassParam.onChange = [&c] (float v) { c.hostBypass (isOn (v)); };

    p.inputGainParam.onChange = [&c] (float v) { c.inputGain (v); };
    p.outputGainParam.onChange = [&c] (float v) { c.outputGain (v); };
    // Has a callable that does nothing, so a new oversampling value reaches no control of the
    // chain from here.
    p.oversamplingParam.onChange = [] (float) {};
    p.duckKeyParam.onChange = [&c] (float v) { c.duckKey (isOn (v)); };

    p.filterLoCutParam.onChange = [&c] (float v) { c.loCutHz (v); };
    p.filterHiCutParam.onChange = [&c] (float v) { c.hiCutHz (v); };
    p.driveFiltActiveParam.onChange = [&c] (float v) { c.driveFiltersActive (isOn (v)); };

    p.sidechainDuckParam.onChange = [&c] (float v) { c.sidechainDuck (v); };
    // The four positions arrive as 0 to 3, so "Position 4" calls reverbPosition with 3.
    p.distortionPosParam.onChange = [&c] (float v) { c.reverbPosition ((int) v); };

    p.colorLoShelveParam.onChange = [&c] (float v) { c.colorLoDb (v); };
    p.colorHiShelveParam.onChange = [&c] (float v) { c.colorHiDb (v); };
    p.powerColorHiParam.onChange = [&c] (float v) { c.powerColorHi (isOn (v)); };
    p.powerColorLoParam.onChange = [&c] (float v) { c.powerColorLo (isOn (v)); };

    p.mixParam.onChange = [&c] (float v) { c.mix (v); };
    // The lock changes no sound. OndrixAudioProcessor::applyPreset reads its value when a preset
    // is loaded.
    p.mixLockParam.onChange = [] (float) {};

    p.reverbTypeParam.onChange = [&c] (float v) { c.reverbType ((int) v); };
    p.reverbTimeParam.onChange = [&c] (float v) { c.reverbTime (v); };
    p.reverbSizeParam.onChange = [&c] (float v) { c.reverbSize (v); };
    p.reverbDiffuseParam.onChange = [&c] (float v) { c.reverbDiffuse (v); };
    p.reverbDetuneParam.onChange = [&c] (float v) { c.reverbDetune (v); };
    p.reverbDampParam.onChange = [&c] (float v) { c.reverbDamp (v); };
    p.reverbWidthParam.onChange = [&c] (float v) { c.reverbWidth (v); };
    p.reverbBlendParam.onChange = [&c] (float v) { c.reverbBlend (v); };
    p.reverbPredelayParam.onChange = [&c] (float v) { c.reverbPredelay (v); };
    p.powerVerbParam.onChange = [&c] (float v) { c.powerVerb (isOn (v)); };

    p.drivePedalParam.onChange = [&c] (float v) { c.drivePedal (v); };
    p.loGainPedalParam.onChange = [&c] (float v) { c.loGainPedal (v); };
    p.hiGainPedalParam.onChange = [&c] (float v) { c.hiGainPedal (v); };
    p.gainPedalParam.onChange = [&c] (float v) { c.gainPedal (v); };
    p.powerPedalParam.onChange = [&c] (float v) { c.powerPedal (isOn (v)); };

    p.driveAmpParam.onChange = [&c] (float v) { c.driveAmp (v); };
    p.loGainAmpParam.onChange = [&c] (float v) { c.loGainAmp (v); };
    p.midGainAmpParam.onChange = [&c] (float v) { c.midGainAmp (v); };
    p.hiGainAmpParam.onChange = [&c] (float v) { c.hiGainAmp (v); };
    p.presenceGainAmpParam.onChange = [&c] (float v) { c.presenceGainAmp (v); };
    p.gainAmpParam.onChange = [&c] (float v) { c.gainAmp (v); };
    p.powerAmpParam.onChange = [&c] (float v) { c.powerAmp (isOn (v)); };
    p.cabIrParam.onChange = [&c] (float v) { c.cabIr (isOn (v)); };

    p.driveDeskParam.onChange = [&c] (float v) { c.driveDesk (v); };
    p.loGainDeskParam.onChange = [&c] (float v) { c.loGainDesk (v); };
    // This one is in Hz, 330 to 6500, between gains in dB.
    p.midFreqDeskParam.onChange = [&c] (float v) { c.midFreqDesk (v); };
    p.midGainDeskParam.onChange = [&c] (float v) { c.midGainDesk (v); };
    p.hiGainDeskParam.onChange = [&c] (float v) { c.hiGainDesk (v); };
    p.gainDeskParam.onChange = [&c] (float v) { c.gainDesk (v); };
    p.powerDeskParam.onChange = [&c] (float v) { c.powerDesk (isOn (v)); };
}
