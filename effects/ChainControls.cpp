/*
 * Forwards each parameter value straight to the stage of the chain that uses it, converting units
 * where the stage expects a different scale. Most calls are stateless and may come in any order;
 * only the plug-in switch and the host bypass are remembered here, because together they decide
 * one power state. Tone controls share a helper that ties a filter's power to its gain, and reverb
 * settings go either to the reverb as a whole or to every algorithm in turn.
 */
#include "ChainControls.h"

namespace
{
// A tone filter at 0 dB is switched off, so it costs no filtering.
void setFilterGain (BiquadFilter& filter, float db)
{
    // The gain goes in first, so a filter leaving 0 dB already has its new coefficients when it is
    // switched on. The test below is for exactly 0: even 0.1 dB keeps the filter running.
    filter.setGainDb (db);
    filter.setIsPowered (db != 0.0f);
}

// Switches a stage through its mix and leaves its power flag alone. The colour shelves need this
// because setFilterGain owns that flag: a later gain change would otherwise turn a disabled shelf
// back on.
void setMixOn (ondrix::MixableEffectBase& stage, bool on)
{
    stage.setMix (on ? 100.0 : 0.0);
}
} // namespace

void ChainControls::power (bool on)
{
    // Both flags are stored so that either can change without losing the other: with the plug-in
    // switched off, ending a host bypass still leaves the chain off.
    powerOn = on;
    effect.setIsPowered (powerOn && ! hostBypassed);
}

void ChainControls::hostBypass (bool on)
{
    hostBypassed = on;
    effect.setIsPowered (powerOn && ! hostBypassed);
}

void ChainControls::inputGain (float db) { effect.inputGain.processor.setGainDecibels (db); }
void ChainControls::outputGain (float db) { effect.outputGain.processor.setGainDecibels (db); }
void ChainControls::duckKey (bool on) { effect.useSidechainKey = on; }

// The cascades rebuild only for a frequency that differs from the one they hold.
void ChainControls::loCutHz (float hz)
{
    // Both copies follow the control whichever one is running, so driveFiltersActive can swap them
    // without sending the frequency again.
    effect.loCut.setFrequency (hz);
    effect.reverb.getLoCut().setFrequency (hz);
}

void ChainControls::hiCutHz (float hz)
{
    effect.hiCut.setFrequency (hz);
    effect.reverb.getHiCut().setFrequency (hz);
}

void ChainControls::driveFiltersActive (bool on)
{
    // The two pairs get opposite states, so each cut is applied in one place and not twice.
    effect.loCut.setIsPowered (on);
    effect.hiCut.setIsPowered (on);
    effect.reverb.getHiCut().setIsPowered (! on);
    effect.reverb.getLoCut().setIsPowered (! on);
}

// 0 to 100 % ducks from a threshold of 0 dB down to one of -36 dB.
void ChainControls::sidechainDuck (float percent) { effect.compressor.setThreshold (-36.0f * percent / 100.0f); }
void ChainControls::reverbPosition (int position) { effect.reverbPosition = position; }

void ChainControls::colorLoDb (float db) { setFilterGain (effect.colorLoShelf, db); }
void ChainControls::colorHiDb (float db) { setFilterGain (effect.colorHiShelf, db); }
void ChainControls::powerColorLo (bool on) { setMixOn (effect.colorLoShelf, on); }
void ChainControls::powerColorHi (bool on) { setMixOn (effect.colorHiShelf, on); }
void ChainControls::mix (float percent) { effect.setMix (percent); }

// Selecting needs no resend of time, size, detune or damp, since those setters write to every
// algorithm and not just the selected one.
void ChainControls::reverbType (int type) { effect.reverb.selectAlgorithm (type); }
void ChainControls::reverbTime (float seconds) { forEachAlgorithm ([seconds] (ReverbApi& a) { a.setTime (seconds); }); }
// The algorithms' size runs from 0 to 50.
void ChainControls::reverbSize (float percent) { forEachAlgorithm ([percent] (ReverbApi& a) { a.setSize (0.5f * percent); }); }
void ChainControls::reverbDiffuse (float percent) { effect.reverb.setDiffuse (percent); }
void ChainControls::reverbDetune (float percent) { forEachAlgorithm ([percent] (ReverbApi& a) { a.setDetune (percent); }); }
void ChainControls::reverbDamp (float hz) { forEachAlgorithm ([hz] (ReverbApi& a) { a.setDamp (hz); }); }
// Full width keeps the stereo image (coefficient 0), none makes the reverb mono (1).
void ChainControls::reverbWidth (float percent) { effect.reverb.setWidthCoefficient ((100.0 - (double) percent) / 100.0); }
void ChainControls::reverbBlend (float percent) { effect.reverb.setMix (percent); }
void ChainControls::reverbPredelay (float ms) { effect.reverb.setPreDelayMs (ms); }
void ChainControls::powerVerb (bool on) { effect.reverb.setIsPowered (on); }

// The drive stages set their drive and compensation gains and fade dry at zero drive.
void ChainControls::drivePedal (float percent) { effect.pedal.setDrive (percent); }
void ChainControls::loGainPedal (float db) { setFilterGain (effect.pedal.lowBand, db); }

void ChainControls::hiGainPedal (float db)
{
    // One control drives two neighbouring bands, which must keep equal gains and switch on and off
    // together.
    setFilterGain (effect.pedal.midBandLow, db);
    setFilterGain (effect.pedal.midBandHigh, db);
}

void ChainControls::gainPedal (float db) { effect.pedal.outputGain.setGainDb (db); }
void ChainControls::powerPedal (bool on) { effect.pedal.setIsPowered (on); }

void ChainControls::driveAmp (float percent) { effect.amp.setDrive (percent); }
void ChainControls::loGainAmp (float db) { setFilterGain (effect.amp.eqLow, db); }
void ChainControls::midGainAmp (float db) { setFilterGain (effect.amp.eqMid, db); }
void ChainControls::hiGainAmp (float db) { setFilterGain (effect.amp.eqHighMid, db); }
void ChainControls::presenceGainAmp (float db) { setFilterGain (effect.amp.eqHighShelf, db); }
void ChainControls::gainAmp (float db) { effect.amp.outputGain.setGainDb (db); }
void ChainControls::powerAmp (bool on) { effect.amp.setIsPowered (on); }
// Bypasses the cabinet stage alone; the rest of the amp keeps its own power state.
void ChainControls::cabIr (bool on) { effect.amp.cabinet.setIsPowered (on); }

void ChainControls::driveDesk (float percent) { effect.desk.setDrive (percent); }
void ChainControls::loGainDesk (float db) { setFilterGain (effect.desk.lowShelf, db); }
// Takes effect on the coefficients even while the band is off at 0 dB, so a later gain change
// starts at the right frequency.
void ChainControls::midFreqDesk (float hz) { effect.desk.midPeak.setFrequency (hz); }
void ChainControls::midGainDesk (float db) { setFilterGain (effect.desk.midPeak, db); }
void ChainControls::hiGainDesk (float db) { setFilterGain (effect.desk.highShelf, db); }
void ChainControls::gainDesk (float db) { effect.desk.outputGain.setGainDb (db); }
void ChainControls::powerDesk (bool on) { effect.desk.setIsPowered (on); }
