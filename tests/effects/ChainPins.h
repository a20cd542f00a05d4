#pragma once

// Renders of the whole chain that are compared against stored references, so that work on
// the chain's cost can show it leaves the output as it was. Header-only: the tool that makes
// the references (tools/chain-pins) and the test share it.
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

constexpr int numChannels = 2;
constexpr int windowFrames = 2048;

// Block patterns: a fixed size, or 0 for sizes that change from block to block.
constexpr int alternatingPattern = 0;
constexpr int patterns[] = { 1, 64, 512, 4096, alternatingPattern };
constexpr int alternating[] = { 512, 96, 256, 32, 480, 160, 128, 64 };
constexpr int rates[] = { 44100, 48000, 96000, 192000 };

inline int preparedMaximum (int pattern) { return pattern == alternatingPattern || pattern == 1 ? 512 : pattern; }
inline int renderFrames (int rate) { return rate / 4; }

inline std::string patternName (int pattern)
{
    return pattern == alternatingPattern ? std::string ("alternating") : std::to_string (pattern);
}

// One stored reference. The static scenes give the same output for every block pattern and
// store one reference (pattern -1); the automation moves at block starts and stores one per
// pattern.
struct Case
{
    Scene scene;
    int rate;
    int pattern;
};

inline bool dependsOnBlocks (Scene s) { return s == Scene::automation; }

inline std::vector<Case> referenceCases()
{
    std::vector<Case> cases;
    for (const Scene s : chain_scenes::allScenes)
        for (const int rate : rates)
        {
            if (dependsOnBlocks (s))
            {
                if (rate == 192000)
                    continue;
                for (const int p : patterns)
                    cases.push_back ({ s, rate, p });
            }
            else
                cases.push_back ({ s, rate, -1 });
        }
    return cases;
}

inline std::string fileName (const Case& c)
{
    std::string name = chain_scenes::name (c.scene) + "-" + std::to_string (c.rate);
    if (c.pattern >= 0)
        name += "-" + patternName (c.pattern);
    return name + ".f32";
}

// Stereo noise at -12 dBFS peak; the silence scene has a loud passage (0 dBFS peak) first and
// renders its tail.
inline Channels input (Scene scene, int rate)
{
    const int frames = renderFrames (rate);
    std::minstd_rand rng (11);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    Channels in ((size_t) numChannels, std::vector<float> ((size_t) frames));
    const int loudFrames = scene == Scene::silence ? frames * 3 / 5 : frames;
    for (int i = 0; i < frames; ++i)
        for (auto& channel : in)
            channel[(size_t) i] = i < loudFrames ? (scene == Scene::silence ? 4.0f : 1.0f) * dist (rng) : 0.0f;
    return in;
}

class Renderer
{
public:
    Renderer (Scene sceneToRender, int sampleRate, int blockPattern)
        : scene (sceneToRender), rate (sampleRate), pattern (blockPattern)
    {
    }

    // The rendered output, or an empty set when the diffusion response was not taken up in time.
    Channels render()
    {
        effect->prepare ({ (double) rate, (juce::uint32) preparedMaximum (pattern), (juce::uint32) numChannels });
        const int rebuilds = effect->reverb.getDiffusionRebuildCount();
        chain_scenes::applyDefaults (controls);
        chain_scenes::apply (controls, scene);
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
            if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
                mm->runDispatchLoopUntil (1);
        }
        // The convolution's cross-fade to the new response and every ramp end in this.
        runSilence (rate / 2);

        effect->reverb.selectAlgorithm (type);
        Channels io = input (scene, rate);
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
    int nextBlockSize()
    {
        if (pattern != alternatingPattern)
            return pattern;
        const int n = alternating[patternIndex];
        patternIndex = (patternIndex + 1) % (int) std::size (alternating);
        return n;
    }

    void process (float* const* data, int n)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> noSidechain (const_cast<float* const*> (data), 0, n);
        effect->sidechainBuffer = &noSidechain;
        effect->process (data, numChannels, n);
        effect->sidechainBuffer = nullptr;
    }

    void runSilence (int frames)
    {
        std::vector<float> left ((size_t) frames), right ((size_t) frames);
        const int block = preparedMaximum (pattern);
        for (int start = 0; start < frames; start += block)
        {
            const int n = std::min (block, frames - start);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            float* data[] = { left.data(), right.data() };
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
            ++block;
            float* data[] = { io[0].data() + start, io[1].data() + start };
            process (data, n);
            start += n;
        }
    }

    const Scene scene;
    const int rate;
    const int pattern;
    int patternIndex = 0;
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    ChainControls controls { *effect };
};

// What is stored of a render: its first and its last windowFrames frames, channel by channel.
inline std::vector<float> windows (const Channels& out)
{
    std::vector<float> w;
    for (const auto& channel : out)
    {
        const auto frames = (std::ptrdiff_t) std::min<size_t> ((size_t) windowFrames, channel.size());
        w.insert (w.end(), channel.begin(), channel.begin() + frames);
        w.insert (w.end(), channel.end() - frames, channel.end());
    }
    return w;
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
