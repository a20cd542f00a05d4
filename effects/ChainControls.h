#pragma once

#include "Effect.h"

// Turns parameter values, each in the parameter's own units (dB, Hz, %, ms, s; on/off; an
// index), into the chain's settings. The processor's parameter callbacks call these at the
// start of a block; the chain's tests, benchmark and reference renders drive the chain through
// the same calls.
class ChainControls
{
public:
    explicit ChainControls (Effect& chain) noexcept : effect (chain) {}

    // The chain runs only while the plug-in is on and the host does not bypass it.
    void power (bool on);
    void hostBypass (bool on);

    void inputGain (float db);
    void outputGain (float db);
    void duckKey (bool on);

    // Both the chain's cut filter and the reverb's copy, which takes over when the cuts leave
    // the drive path (driveFiltersActive off).
    void loCutHz (float hz);
    void hiCutHz (float hz);
    void driveFiltersActive (bool on);

    void sidechainDuck (float percent);
    void reverbPosition (int position);

    void colorLoDb (float db);
    void colorHiDb (float db);
    void powerColorLo (bool on);
    void powerColorHi (bool on);
    void mix (float percent);

    void reverbType (int type);
    void reverbTime (float seconds);
    void reverbSize (float percent);
    void reverbDiffuse (float percent);
    void reverbDetune (float percent);
    void reverbDamp (float hz);
    void reverbWidth (float percent);
    void reverbBlend (float percent);
    void reverbPredelay (float ms);
    void powerVerb (bool on);

    void drivePedal (float percent);
    void loGainPedal (float db);
    void hiGainPedal (float db);
    void gainPedal (float db);
    void powerPedal (bool on);

    void driveAmp (float percent);
    void loGainAmp (float db);
    void midGainAmp (float db);
    void hiGainAmp (float db);
    void presenceGainAmp (float db);
    void gainAmp (float db);
    void powerAmp (bool on);
    void cabIr (bool on);

    void driveDesk (float percent);
    void loGainDesk (float db);
    void midFreqDesk (float hz);
    void midGainDesk (float db);
    void hiGainDesk (float db);
    void gainDesk (float db);
    void powerDesk (bool on);

private:
    template <typename Fn>
    void forEachAlgorithm (Fn&& fn)
    {
        for (int i = 0; i < EmberReverb::numAlgorithms; ++i)
            fn (effect.reverb.getAlgorithm (i));
    }

    Effect& effect;
    bool powerOn = true;
    bool hostBypassed = false;
};
