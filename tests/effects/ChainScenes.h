#pragma once

// The parameter defaults and the scenes that the chain's tests, the allocation test, the
// benchmark and the reference renders share, set through the processor's own ChainControls.
// Header-only: the benchmark and tools/chain-pins include it too.

#include "ChainControls.h"

#include <cmath>
#include <string>

namespace chain_scenes
{
inline void applyDefaults (ChainControls& c)
{
    c.power (true);
    c.hostBypass (false);
    c.inputGain (0.0f);
    c.outputGain (0.0f);
    c.duckKey (false);
    c.loCutHz (20.0f);
    c.hiCutHz (20000.0f);
    c.sidechainDuck (0.0f);
    c.reverbPosition (3);
    c.colorLoDb (0.0f);
    c.colorHiDb (0.0f);
    c.mix (100.0f);
    c.powerColorHi (true);
    c.powerColorLo (true);
    c.reverbType (1);
    c.reverbTime (5.0f);
    c.reverbSize (50.0f);
    c.reverbDiffuse (100.0f);
    c.reverbDetune (5.0f);
    c.reverbDamp (10000.0f);
    c.reverbWidth (100.0f);
    c.reverbBlend (0.0f);
    c.reverbPredelay (10.0f);
    c.powerVerb (true);
    c.driveFiltersActive (true);
    c.drivePedal (0.0f);
    c.loGainPedal (0.0f);
    c.hiGainPedal (0.0f);
    c.gainPedal (0.0f);
    c.powerPedal (true);
    c.driveAmp (0.0f);
    c.loGainAmp (0.0f);
    c.midGainAmp (0.0f);
    c.hiGainAmp (0.0f);
    c.presenceGainAmp (0.0f);
    c.gainAmp (0.0f);
    c.powerAmp (true);
    c.cabIr (true);
    c.driveDesk (0.0f);
    c.loGainDesk (0.0f);
    c.midFreqDesk (480.0f);
    c.midGainDesk (0.0f);
    c.hiGainDesk (0.0f);
    c.gainDesk (0.0f);
    c.powerDesk (true);
}

enum class Scene
{
    defaults,
    plate,
    hall,
    spring,
    automation,
    silence
};

inline constexpr Scene allScenes[] = { Scene::defaults, Scene::plate, Scene::hall, Scene::spring, Scene::automation, Scene::silence };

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
    return {};
}

// Everything on: drives 50 %, every tone gain and both shelves at +-6 dB, reverb blend 50 % with
// full diffusion, ducking 50 %.
inline void everythingOn (ChainControls& c, int reverbType)
{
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
    const float phase = (float) (block % 64) / 63.0f; // a sawtooth over 64 blocks
    c.reverbSize (10.0f * std::round (10.0f * phase)); // the size parameter moves in steps of 10
    if (moveDiffusion)
        c.reverbDiffuse (100.0f * (1.0f - phase));
    c.mix (50.0f + 50.0f * phase);
    c.drivePedal (10.0f + 80.0f * phase);
    c.driveAmp (90.0f - 80.0f * phase);
    c.driveDesk (10.0f + 80.0f * phase);
}
} // namespace chain_scenes
