#pragma once

// Renders of the whole chain that are compared against stored references, so that work on
// the chain's cost can show it leaves the output as it was. Header-only: the tool that makes
// the references (tools/chain-pins) and the test share it. The renders run offline and are
// bit for bit the same from run to run.
//
// A render starts once every impulse response is in place: the chain is prepared with the
// scene's settings and the reverb parked on another algorithm, silence runs until the
// diffusion response has been taken up and every ramp has ended, then the scene's algorithm
// is selected and the signal rendered. Silence leaves the chain's state where a fresh one
// would be, apart from rounding; the parked algorithm is cleared when the scene's is selected.

#include "Effect.h"
#include "ChainScenes.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace chain_pins
{
using chain_scenes::Scene;
using Channels = std::vector<std::vector<float>>;

constexpr int windowFrames = 2048;

// Block patterns: a fixed size, or 0 for sizes that change from block to block.
constexpr int alternatingPattern = 0;
constexpr int patterns[] = { 1, 64, 512, 4096, alternatingPattern };
constexpr int alternating[] = { 512, 96, 256, 32, 480, 160, 128, 64 };
constexpr int rates[] = { 44100, 48000, 96000, 192000 };

inline int preparedMaximum (int pattern) { return pattern == alternatingPattern || pattern == 1 ? 512 : pattern; }

inline std::string patternName (int pattern)
{
    return pattern == alternatingPattern ? std::string ("alternating") : std::to_string (pattern);
}

// What a pin does beyond its scene. The events happen at the first block that starts at or
// after a tenth of a second.
enum class Variant
{
    none,
    diffusionStep,    // the diffusion goes from 100 % to 30 % (the response crossfades)
    algorithmSwitch,  // hall to plate, and at 0.175 s back to the hall, each clearing the one it leaves
    monoIn,           // a one-channel chain
    monoToStereo,     // the same signal on both channels, as the processor sends a mono input
    sidechainDucking, // the ducker keyed by the side-chain at 100 %, a loud key from 0.05 to 0.12 s
    position0,        // the reverb before the pedal
    position1,        // after the pedal
    position2,        // after the amp (after the desk is the scenes' own position)
    longRun           // ten seconds, compared whole through a hash of every sample
};

inline std::string variantName (Variant v)
{
    switch (v)
    {
        case Variant::none: return {};
        case Variant::diffusionStep: return "diffusion-step";
        case Variant::algorithmSwitch: return "algorithm-switch";
        case Variant::monoIn: return "mono-in";
        case Variant::monoToStereo: return "mono-to-stereo";
        case Variant::sidechainDucking: return "sidechain-ducking";
        case Variant::position0: return "position-0";
        case Variant::position1: return "position-1";
        case Variant::position2: return "position-2";
        case Variant::longRun: return "10s";
    }
    return {};
}

// The variants with an event keep their whole render, so the event and what follows it are pinned.
inline bool hasEvent (Variant v)
{
    return v == Variant::diffusionStep || v == Variant::algorithmSwitch || v == Variant::sidechainDucking;
}

inline int numChannels (Variant v) { return v == Variant::monoIn ? 1 : 2; }
inline int renderFrames (int rate, Variant v) { return v == Variant::longRun ? rate * 10 : rate / 4; }

// One stored reference. Static settings give the same output for every block pattern and
// store one reference (pattern -1); the automation and the events happen at block starts and
// store one per pattern.
struct Case
{
    Scene scene;
    int rate;
    int pattern;
    Variant variant = Variant::none;
};

inline bool isPosition (Variant v) { return v == Variant::position0 || v == Variant::position1 || v == Variant::position2; }

// A render prepared for blocks of 64 or 4096 differs from one prepared for 512 in its last bits
// (about -135 dB of the peak); a drive stage after the reverb magnifies that, up to -85 dB with
// the reverb before the pedal. Those pins are made and compared with blocks of 512.
inline bool dependsOnBlocks (Scene s, Variant v) { return s == Scene::automation || hasEvent (v) || isPosition (v); }
inline bool dependsOnBlocks (const Case& c) { return dependsOnBlocks (c.scene, c.variant); }

inline std::vector<Case> referenceCases()
{
    std::vector<Case> cases;
    for (const Scene s : chain_scenes::allScenes)
        for (const int rate : rates)
        {
            if (dependsOnBlocks (s, Variant::none))
            {
                if (rate == 192000)
                    continue;
                for (const int p : patterns)
                    cases.push_back ({ s, rate, p });
            }
            else
                cases.push_back ({ s, rate, -1 });
        }

    for (const Variant v : { Variant::diffusionStep, Variant::algorithmSwitch, Variant::monoIn, Variant::monoToStereo,
                             Variant::sidechainDucking, Variant::position0, Variant::position1, Variant::position2 })
        cases.push_back ({ Scene::hall, 48000, dependsOnBlocks (Scene::hall, v) ? 512 : -1, v });
    cases.push_back ({ Scene::automation, 192000, 512, Variant::longRun });
    return cases;
}

inline std::string baseName (const Case& c)
{
    std::string name = chain_scenes::name (c.scene) + "-" + std::to_string (c.rate);
    if (c.pattern >= 0)
        name += "-" + patternName (c.pattern);
    if (c.variant != Variant::none)
        name += "-" + variantName (c.variant);
    return name;
}

inline std::string fileName (const Case& c) { return baseName (c) + ".f32"; }
// The long run's hash of every sample, beside its stored excerpts.
inline std::string hashFileName (const Case& c) { return baseName (c) + ".fnv64"; }

// Noise at -12 dBFS peak, stereo unless the variant is mono; the silence scene has a loud
// passage (0 dBFS peak) first and renders its tail. monoToStereo has the left noise on both.
inline Channels input (Scene scene, int rate, Variant variant = Variant::none)
{
    const int frames = renderFrames (rate, variant);
    std::minstd_rand rng (11);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    Channels in ((size_t) numChannels (variant), std::vector<float> ((size_t) frames));
    const int loudFrames = scene == Scene::silence ? frames * 3 / 5 : frames;
    for (int i = 0; i < frames; ++i)
        for (auto& channel : in)
            channel[(size_t) i] = i < loudFrames ? (scene == Scene::silence ? 4.0f : 1.0f) * dist (rng) : 0.0f;
    if (variant == Variant::monoToStereo)
        in[1] = in[0];
    return in;
}

// The side-chain of sidechainDucking: silent but for noise at 0 dBFS peak from 0.05 to 0.12 s.
inline Channels sidechainKey (int rate, int frames)
{
    std::minstd_rand rng (23);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Channels key (2, std::vector<float> ((size_t) frames, 0.0f));
    for (int i = rate / 20; i < std::min (frames, rate * 12 / 100); ++i)
        for (auto& channel : key)
            channel[(size_t) i] = dist (rng);
    return key;
}

class Renderer
{
public:
    Renderer (Scene sceneToRender, int sampleRate, int blockPattern, Variant pinVariant = Variant::none)
        : scene (sceneToRender), rate (sampleRate), pattern (blockPattern), variant (pinVariant), channels (numChannels (pinVariant))
    {
    }

    // The rendered output, or an empty set when the diffusion response was not taken up in time.
    // Offline, as a host renders a bounce: the diffusion responses are built in the blocks that
    // need them, so the output does not depend on when other threads run.
    Channels render()
    {
        effect->reverb.setNonRealtime (true);
        effect->prepare ({ (double) rate, (juce::uint32) preparedMaximum (pattern), (juce::uint32) channels });
        const int rebuilds = effect->reverb.getDiffusionRebuildCount();
        chain_scenes::applyDefaults (controls);
        chain_scenes::apply (controls, scene);
        applyVariantSettings();
        const int type = effect->reverb.getReverbType();
        effect->reverb.selectAlgorithm ((type + 1) % EmberReverb::numAlgorithms);

        // Full diffusion: a response of one second.
        const int expectedIrSize = (int) std::ceil ((float) rate * 1.0f);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        for (;;)
        {
            runSilence (preparedMaximum (pattern));
            const auto& reverb = effect->reverb;
            // A reverb blended out never runs, and its response does not matter.
            const bool reverbOut = reverb.getWetLevelDb (0) <= ondrix::MixableEffectBase::silenceDb && ! reverb.isMixRamping (0);
            if (reverb.getDiffusionRebuildCount() > rebuilds && (reverbOut || reverb.getDiffusionIrSize() == expectedIrSize))
                break;
            if (juce::Time::getMillisecondCounter() > deadline)
                return {};
        }
        // The convolution's cross-fade to the new response and every ramp end in this.
        runSilence (rate / 2);

        effect->reverb.selectAlgorithm (type);
        Channels io = input (scene, rate, variant);
        if (variant == Variant::sidechainDucking)
            key = sidechainKey (rate, (int) io[0].size());
        run (io);
        return io;
    }

    ~Renderer()
    {
        // A rebuild still pending must not outlive the chain.
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
            mm->runDispatchLoopUntil (5);
    }

private:
    void applyVariantSettings()
    {
        switch (variant)
        {
            case Variant::sidechainDucking:
                controls.duckKey (true);
                controls.sidechainDuck (100.0f);
                break;
            case Variant::position0: controls.reverbPosition (Effect::beforePedal); break;
            case Variant::position1: controls.reverbPosition (Effect::afterPedal); break;
            case Variant::position2: controls.reverbPosition (Effect::afterAmp); break;
            default: break;
        }
    }

    // Before the block that starts at `start`, the events of the variant that are due.
    void applyEvents (int start)
    {
        const bool firstDue = ! firstDone && start >= rate / 10;
        const bool secondDue = ! secondDone && start >= rate * 175 / 1000;
        if (variant == Variant::diffusionStep && firstDue)
            controls.reverbDiffuse (30.0f);
        if (variant == Variant::algorithmSwitch && firstDue)
            controls.reverbType (0);
        if (variant == Variant::algorithmSwitch && secondDue)
            controls.reverbType (1);
        firstDone = firstDone || firstDue;
        secondDone = secondDone || secondDue;
    }

    int nextBlockSize()
    {
        if (pattern != alternatingPattern)
            return pattern;
        const int n = alternating[patternIndex];
        patternIndex = (patternIndex + 1) % (int) std::size (alternating);
        return n;
    }

    // The side-chain view covers the block; a chain with no key gets one with no channels.
    void process (float* const* data, int n, int start = -1)
    {
        juce::ScopedNoDenormals noDenormals;
        float* keyData[2] = {};
        int keyChannels = 0;
        if (start >= 0 && ! key.empty())
        {
            keyChannels = (int) key.size();
            for (int c = 0; c < keyChannels; ++c)
                keyData[c] = key[(size_t) c].data() + start;
        }
        juce::AudioBuffer<float> sidechain (keyChannels > 0 ? keyData : const_cast<float* const*> (data), keyChannels, n);
        effect->sidechainBuffer = &sidechain;
        effect->process (data, channels, n);
        effect->sidechainBuffer = nullptr;
    }

    void runSilence (int frames)
    {
        Channels quiet ((size_t) channels, std::vector<float> ((size_t) frames));
        const int block = preparedMaximum (pattern);
        for (int start = 0; start < frames; start += block)
        {
            const int n = std::min (block, frames - start);
            float* data[2] = {};
            for (int c = 0; c < channels; ++c)
            {
                std::fill (quiet[(size_t) c].begin(), quiet[(size_t) c].end(), 0.0f);
                data[c] = quiet[(size_t) c].data();
            }
            process (data, n);
        }
    }

    void run (Channels& io)
    {
        const int total = (int) io[0].size();
        long block = 0;
        for (int start = 0; start < total;)
        {
            const int n = std::min (nextBlockSize(), total - start);
            if (scene == Scene::automation)
                chain_scenes::automate (controls, block, false);
            applyEvents (start);
            ++block;
            float* data[2] = {};
            for (int c = 0; c < channels; ++c)
                data[c] = io[(size_t) c].data() + start;
            process (data, n, start);
            start += n;
        }
    }

    const Scene scene;
    const int rate;
    const int pattern;
    const Variant variant;
    const int channels;
    int patternIndex = 0;
    bool firstDone = false, secondDone = false;
    Channels key;
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    ChainControls controls { *effect };
};

// What is stored of a render, channel by channel: the whole render for a variant with an
// event; else its first and its last windowFrames frames, and for the long run also the
// windowFrames frames from its middle.
inline std::vector<float> stored (const Channels& out, Variant variant)
{
    std::vector<float> w;
    for (const auto& channel : out)
    {
        if (hasEvent (variant))
        {
            w.insert (w.end(), channel.begin(), channel.end());
            continue;
        }
        const auto frames = (std::ptrdiff_t) std::min<size_t> ((size_t) windowFrames, channel.size());
        w.insert (w.end(), channel.begin(), channel.begin() + frames);
        if (variant == Variant::longRun)
        {
            const auto middle = channel.begin() + (std::ptrdiff_t) channel.size() / 2;
            w.insert (w.end(), middle, middle + frames);
        }
        w.insert (w.end(), channel.end() - frames, channel.end());
    }
    return w;
}

// 64-bit FNV-1a of every sample's little-endian float32 bytes, channel after channel, as
// sixteen hex digits.
inline std::string hash (const Channels& out)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const auto& channel : out)
        for (const float x : channel)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &x, sizeof bits);
            for (int b = 0; b < 4; ++b)
            {
                h ^= (bits >> (8 * b)) & 0xffu;
                h *= 0x100000001b3ull;
            }
        }
    char text[17];
    std::snprintf (text, sizeof text, "%016llx", (unsigned long long) h);
    return text;
}

// Little-endian float32, no header: the case fixes the layout.
inline bool write (const std::string& path, const std::vector<float>& data)
{
    std::ofstream f (path, std::ios::binary);
    for (const float x : data)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &x, sizeof bits);
        const unsigned char bytes[] = { (unsigned char) bits, (unsigned char) (bits >> 8), (unsigned char) (bits >> 16),
                                        (unsigned char) (bits >> 24) };
        f.write (reinterpret_cast<const char*> (bytes), 4);
    }
    return (bool) f;
}

inline std::vector<float> read (const std::string& path)
{
    std::ifstream f (path, std::ios::binary);
    std::vector<float> data;
    unsigned char bytes[4];
    while (f.read (reinterpret_cast<char*> (bytes), 4))
    {
        const std::uint32_t bits = (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8)
                                   | ((std::uint32_t) bytes[2] << 16) | ((std::uint32_t) bytes[3] << 24);
        float x = 0.0f;
        std::memcpy (&x, &bits, sizeof x);
        data.push_back (x);
    }
    return data;
}
} // namespace chain_pins
