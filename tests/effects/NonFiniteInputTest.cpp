#include "EffectChainFixture.h"

#include <limits>

using namespace chain_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 64;
constexpr int frames = 24000;

// One bad sample in each main channel and in each side-chain channel, at different places.
struct BadSample
{
    bool sidechain;
    int channel;
    int index;
};
constexpr BadSample badSamples[] = { { false, 0, 1000 }, { false, 1, 1777 }, { true, 0, 2500 }, { true, 1, 3001 } };

// The chain in a scene, keyed by the side-chain (so that its samples reach the ducker), run over
// noise in blocks of 64 as the scene's automation, if any, moves at every block.
Channels render (chain_scenes::Scene scene, float badValue)
{
    ChainFixture f;
    f.prepare (rate, 512, 2);
    chain_scenes::apply (f.controls, scene);
    f.controls.duckKey (true);
    f.settle (2);

    auto io = noise (2, frames, 0.25f, 3);
    auto side = noise (2, frames, 0.5f, 4);
    for (const auto& bad : badSamples)
        (bad.sidechain ? side : io)[(size_t) bad.channel][(size_t) bad.index] = badValue;

    long blockIndex = 0;
    for (int start = 0; start < frames; start += block)
    {
        if (scene == chain_scenes::Scene::automation)
            chain_scenes::automate (f.controls, blockIndex++, false);
        Channels piece (2), sidePiece (2);
        for (size_t c = 0; c < 2; ++c)
        {
            piece[c].assign (io[c].begin() + start, io[c].begin() + start + block);
            sidePiece[c].assign (side[c].begin() + start, side[c].begin() + start + block);
        }
        f.run (piece, block, &sidePiece);
        for (size_t c = 0; c < 2; ++c)
            std::copy (piece[c].begin(), piece[c].end(), io[c].begin() + start);
    }
    return io;
}
} // namespace

// A NaN or infinite input sample, on the main bus or the side-chain, counts as silence: the
// output is everywhere finite and, sample for sample, what the chain gives with 0 there.
TEST (EffectChain, NonFiniteInputSamplesCountAsSilence)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
    for (const auto scene : chain_scenes::allScenes)
    {
        const auto reference = render (scene, 0.0f);
        for (const float bad : badValues)
        {
            const auto out = render (scene, bad);
            for (size_t c = 0; c < 2; ++c)
            {
                int nonFinite = 0, differing = 0, firstDiffering = -1;
                for (int i = 0; i < frames; ++i)
                {
                    const float x = out[c][(size_t) i];
                    nonFinite += std::isfinite (x) ? 0 : 1;
                    if (x != reference[c][(size_t) i] && differing++ == 0)
                        firstDiffering = i;
                }
                EXPECT_EQ (nonFinite, 0) << chain_scenes::name (scene) << ", " << bad << ", channel " << c;
                EXPECT_EQ (differing, 0) << chain_scenes::name (scene) << ", " << bad << ", channel " << c
                                         << ", first at " << firstDiffering;
            }
        }
    }
}
