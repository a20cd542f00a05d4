/*
 * Turns parameter values in decibels, hertz, seconds and percent into setter calls on one borrowed
 * Effect, which holds the resulting settings apart from two power flags kept here. Scenes are
 * layers of such calls: the defaults go in first, apply() puts a scene's differences on top, and
 * automate() then moves a few controls once per block. Neither later layer resets what it leaves
 * alone, so a scene is only well defined on a chain that has had its defaults applied.
 */
#pragma once

// Drives an Effect the way the processor's parameter callbacks do, in real units, so the chain
// can be tested and benchmarked without the processor. Also the scenes that the allocation test
// and the benchmark share. Header-only: the benchmark includes it too.

#include "Effect.h"

#include <cmath>
#include <string>

namespace chain_scenes
{
class ChainControls
{
public:
    explicit ChainControls (Effect& e) : effect (e) {}

    // Every parameter once, at its default, in registration order (the processor's first block).
    void applyDefaults()
    {
        power (true);
        hostBypass (false);
        inputGain (0.0f);
        outputGain (0.0f);
        duckKey (false);
        loCutHz (20.0f);
        hiCutHz (20000.0f);
        sidechainDuck (0.0f);
        reverbPosition (3);
        colorLoDb (0.0f);
        colorHiDb (0.0f);
        mix (100.0f);
        powerColorHi (true);
        powerColorLo (true);
        reverbType (1);
        reverbTime (5.0f);
        reverbSize (50.0f);
        reverbDiffuse (100.0f);
        reverbDetune (5.0f);
        reverbDamp (10000.0f);
        reverbWidth (100.0f);
        reverbBlend (0.0f);
        reverbPredelay (10.0f);
        powerVerb (true);
        driveFiltersActive (true);
        drivePedal (0.0f);
        loGainPedal (0.0f);
        hiGainPedal (0.0f);
        gainPedal (0.0f);
        powerPedal (true);
        driveAmp (0.0f);
        loGainAmp (0.0f);
        midGainAmp (0.0f);
        hiGainAmp (0.0f);
        presenceGainAmp (0.0f);
        gainAmp (0.0f);
        powerAmp (true);
        cabIr (true);
        driveDesk (0.0f);
        loGainDesk (0.0f);
        midFreqDesk (480.0f);
        midGainDesk (0.0f);
        hiGainDesk (0.0f);
        gainDesk (0.0f);
        powerDesk (true);
    }

    // Power and host bypass share the effect's single power switch, so each setter stores its own
    // flag and sends the combination. After power (false), a hostBypass (true) followed by
    // hostBypass (false) therefore leaves the chain off.
    void power (bool on)
    {
        powerOn = on;
        effect.setIsPowered (powerOn && ! hostBypassed);
    }

    void hostBypass (bool on)
    {
        hostBypassed = on;
        effect.setIsPowered (powerOn && ! hostBypassed);
    }

    void inputGain (float db) { effect.inputGain.processor.setGainDecibels (db); }
    void outputGain (float db) { effect.outputGain.processor.setGainDecibels (db); }
    void duckKey (bool on) { effect.useSidechainKey = on; }

    // Tunes the chain's filter and the reverb's own one together, although driveFiltersActive()
    // powers only one of the two, so switching between them keeps the cut frequency.
    void loCutHz (float hz)
    {
        setCut (effect.loCut, hz);
        setCut (effect.reverb.getLoCut(), hz);
    }

    void hiCutHz (float hz)
    {
        setCut (effect.hiCut, hz);
        setCut (effect.reverb.getHiCut(), hz);
    }

    // Maps 0 to 100 % onto a threshold of 0 to -36 dB: 50 % gives -18 dB.
    void sidechainDuck (float percent) { effect.compressor.setThreshold (-36.0f * percent / 100.0f); }
    void reverbPosition (int position) { effect.reverbPosition = position; }
    void colorLoDb (float db) { filterGain (effect.colorLoShelf, db); }
    void colorHiDb (float db) { filterGain (effect.colorHiShelf, db); }
    void mix (float percent) { effect.setMix (percent); }
    // The shelf switches act on the filter's mix, not its power, because filterGain() sets the
    // power from the gain. That way a gain change cannot undo the switch, nor the switch the gain.
    void powerColorHi (bool on) { effect.colorHiShelf.setMix (on ? 100.0 : 0.0); }
    void powerColorLo (bool on) { effect.colorLoShelf.setMix (on ? 100.0 : 0.0); }

    void reverbType (int type) { effect.reverb.selectAlgorithm (type); }

    // Time, size, detune and damp go to every algorithm, not just the selected one, so a later
    // reverbType() finds the same settings whichever it picks.
    void reverbTime (float seconds)
    {
        for (int a = 0; a < EmberReverb::numAlgorithms; ++a)
            effect.reverb.getAlgorithm (a).setTime (seconds);
    }

    void reverbSize (float percent)
    {
        // The algorithms get half the percentage: 50 % arrives as 25, 100 % as 50.
        for (int a = 0; a < EmberReverb::numAlgorithms; ++a)
            effect.reverb.getAlgorithm (a).setSize (0.5f * percent);
    }

    void reverbDiffuse (float percent) { effect.reverb.setDiffuse (percent); }

    void reverbDetune (float percent)
    {
        for (int a = 0; a < EmberReverb::numAlgorithms; ++a)
            effect.reverb.getAlgorithm (a).setDetune (percent);
    }

    void reverbDamp (float hz)
    {
        for (int a = 0; a < EmberReverb::numAlgorithms; ++a)
            effect.reverb.getAlgorithm (a).setDamp (hz);
    }

    // The coefficient runs against the percentage: 100 % width gives 0, 50 % gives 0.5 and 0 %
    // gives 1.
    void reverbWidth (float percent) { effect.reverb.setWidthCoefficient ((100.0 - (double) percent) / 100.0); }
    void reverbBlend (float percent) { effect.reverb.setMix (percent); }
    void reverbPredelay (float ms) { effect.reverb.setPreDelayMs (ms); }
    void powerVerb (bool on) { effect.reverb.setIsPowered (on); }

    // Powers exactly one pair of cut filters, the chain's own when on and the reverb's when off,
    // so the cuts are not applied twice.
    void driveFiltersActive (bool on)
    {
        effect.loCut.setIsPowered (on);
        effect.hiCut.setIsPowered (on);
        effect.reverb.getHiCut().setIsPowered (! on);
        effect.reverb.getLoCut().setIsPowered (! on);
    }

    void drivePedal (float percent) { effect.pedal.setDrive (percent); }
    void loGainPedal (float db) { filterGain (effect.pedal.lowBand, db); }

    // One control moves two bands, which must stay at the same gain.
    void hiGainPedal (float db)
    {
        filterGain (effect.pedal.midBandLow, db);
        filterGain (effect.pedal.midBandHigh, db);
    }

    void gainPedal (float db) { effect.pedal.outputGain.setGainDb (db); }
    void powerPedal (bool on) { effect.pedal.setIsPowered (on); }

    void driveAmp (float percent) { effect.amp.setDrive (percent); }
    void loGainAmp (float db) { filterGain (effect.amp.eqLow, db); }
    void midGainAmp (float db) { filterGain (effect.amp.eqMid, db); }
    void hiGainAmp (float db) { filterGain (effect.amp.eqHighMid, db); }
    void presenceGainAmp (float db) { filterGain (effect.amp.eqHighShelf, db); }
    void gainAmp (float db) { effect.amp.outputGain.setGainDb (db); }
    void powerAmp (bool on) { effect.amp.setIsPowered (on); }
    void cabIr (bool on) { effect.amp.cabinet.setIsPowered (on); }

    void driveDesk (float percent) { effect.desk.setDrive (percent); }
    void loGainDesk (float db) { filterGain (effect.desk.lowShelf, db); }
    // Changes the frequency only; whether the band runs is decided by midGainDesk().
    void midFreqDesk (float hz) { effect.desk.midPeak.setFrequency (hz); }
    void midGainDesk (float db) { filterGain (effect.desk.midPeak, db); }
    void hiGainDesk (float db) { filterGain (effect.desk.highShelf, db); }
    void gainDesk (float db) { effect.desk.outputGain.setGainDb (db); }
    void powerDesk (bool on) { effect.desk.setIsPowered (on); }

private:
    // Compares with the filter's current frequency and makes no call when it is unchanged.
    // Widening hz to double is exact, so the comparison needs no tolerance.
    static void setCut (HighOrderFilter& f, float hz)
    {
        if (f.getFrequency() != (double) hz)
            f.setFrequency (hz);
    }

    // A band at exactly 0 dB is switched off and any other gain switches it on, so the defaults
    // leave all the tone bands unpowered.
    static void filterGain (BiquadFilter& f, float db)
    {
        f.setGainDb (db);
        f.setIsPowered (db != 0.0f);
    }

    // Not owned: the effect must outlive this object.
    Effect& effect;
    // These two flags reach the effect only when power() or hostBypass() is called.
    bool powerOn = true;
    bool hostBypassed = false;
};

// A new scene also needs an entry in allScenes, name() and apply().
enum class Scene
{
    defaults,
    plate,
    hall,
    spring,
    automation,
    silence
};

// The allocation test takes its parameters from this list, so a scene left out here is not run.
inline constexpr Scene allScenes[] = { Scene::defaults, Scene::plate, Scene::hall, Scene::spring, Scene::automation, Scene::silence };

// The result also serves as a GoogleTest parameter name, so it must be unique and hold only
// letters, digits and underscores.
inline std::string name (Scene s)
{
    switch (s)
    {
        case Scene::defaults: return "defaults";
        case Scene::plate: return "plate";
        case Scene::hall: return "hall";
        case Scene::spring: return "spring";
        case Scene::automation: return "automation";
        case Scene::silence: return "silence";
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// Everything on: drives 50 %, every tone gain and both shelves at +-6 dB, reverb blend 50 % with
// full diffusion, ducking 50 %.
inline void everythingOn (ChainControls& c, int reverbType)
{
    // Stage power switches, output gains and the chain's Mix are not touched here and keep what
    // applyDefaults() gave them.
    c.drivePedal (50.0f);
    c.loGainPedal (6.0f);
    c.hiGainPedal (-6.0f);
    c.driveAmp (50.0f);
    c.loGainAmp (6.0f);
    c.midGainAmp (-6.0f);
    c.hiGainAmp (6.0f);
    c.presenceGainAmp (-6.0f);
    c.driveDesk (50.0f);
    c.loGainDesk (6.0f);
    c.midGainDesk (-6.0f);
    c.hiGainDesk (6.0f);
    c.colorLoDb (6.0f);
    c.colorHiDb (-6.0f);
    c.reverbType (reverbType);
    c.reverbDiffuse (100.0f);
    c.reverbBlend (50.0f);
    c.sidechainDuck (50.0f);
}

// The settings of a scene, on top of the defaults.
inline void apply (ChainControls& c, Scene s)
{
    switch (s)
    {
        case Scene::defaults: break;
        case Scene::plate: everythingOn (c, 0); break;
        // These three share their settings; automation and silence differ only in what the caller
        // does per block and feeds in.
        case Scene::hall:
        case Scene::automation:
        case Scene::silence: everythingOn (c, 1); break;
        case Scene::spring: everythingOn (c, 2); break;
    }
}

// Automation stress: size, diffusion, Mix and the three drives change at every block.
// Without moveDiffusion the diffusion response stays as it is (its rebuilds are taken up when
// other threads get to them).
inline void automate (ChainControls& c, long block, bool moveDiffusion = true)
{
    // Dividing by 63 lets the phase reach both ends: block 0 gives 0, block 63 gives 1 and block
    // 64 jumps back to 0.
    const float phase = (float) (block % 64) / 63.0f; // a sawtooth over 64 blocks
    // Block 32 has phase 0.508, which rounds to 50 %. The value is sent at every block but holds
    // for several blocks between steps.
    c.reverbSize (10.0f * std::round (10.0f * phase)); // the size parameter moves in steps of 10
    if (moveDiffusion)
        c.reverbDiffuse (100.0f * (1.0f - phase));
    c.mix (50.0f + 50.0f * phase);
    // Pedal and desk climb from 10 to 90 % while the amp falls from 90 to 10 %, so no drive ever
    // reaches 0.
    c.drivePedal (10.0f + 80.0f * phase);
    c.driveAmp (90.0f - 80.0f * phase);
    c.driveDesk (10.0f + 80.0f * phase);
}
} // namespace chain_scenes
