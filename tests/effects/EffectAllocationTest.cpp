#include "AllocationCounter.h"
#include "EffectChainFixture.h"

using namespace chain_test;
using chain_scenes::Scene;

namespace
{
// Heap allocations on this thread while fn runs: malloc and friends where the test executables
// replace them, operator new only under the sanitizers.
template <typename Fn>
std::size_t allocationsDuring (Fn&& fn)
{
    testing_support::AllocationScope scope;
    fn();
    return scope.count();
}

// Block sizes that alternate inside the prepared maximum.
constexpr int maxBlock = 256;
constexpr int pattern[] = { 256, 64, 17, 200, 1, 128 };

class ChainAllocation : public ::testing::TestWithParam<Scene>
{
};

// The audio thread allocates nothing after the first block, in every scene: the setters of an
// automated block run inside the counted span, as in processBlock; the message thread's
// diffusion rebuilds run between blocks, outside it.
TEST_P (ChainAllocation, NothingIsAllocatedAfterTheFirstBlock)
{
    const Scene scene = GetParam();
    ChainFixture f;
    f.prepare (48000.0, maxBlock, 2);
    chain_scenes::apply (f.controls, scene);

    const bool silent = scene == Scene::silence;
    auto first = noise (2, maxBlock, 0.5f, 1);
    f.run (first);
    if (silent)
    {
        auto loud = noise (2, 48000, 1.0f, 2);
        f.run (loud);
    }

    std::size_t total = 0;
    long blockIndex = 0;
    for (int round = 0; round < 40; ++round)
    {
        for (const int n : pattern)
        {
            auto io = silent ? silence (2, n) : noise (2, n, 0.5f, (unsigned) (blockIndex + 3));
            std::vector<float*> pointers { io[0].data(), io[1].data() };
            juce::AudioBuffer<float> noSidechain (pointers.data(), 0, n);

            total += allocationsDuring ([&] {
                if (scene == Scene::automation)
                    chain_scenes::automate (f.controls, blockIndex);
                f.effect->sidechainBuffer = &noSidechain;
                f.effect->process (pointers.data(), 2, n);
            });
            ++blockIndex;
        }
        testing_support::pumpMessages (1);
    }
    EXPECT_EQ (total, 0u);
}

INSTANTIATE_TEST_SUITE_P (Scenes, ChainAllocation, ::testing::ValuesIn (chain_scenes::allScenes),
                          [] (const auto& info) { return chain_scenes::name (info.param); });

// The key copy takes its storage at preparation, not in the first block (which the processor's
// first block would otherwise pay for on the audio thread).
TEST (ChainAllocation, FirstBlockAllocatesNoKeyStorage)
{
    if (! testing_support::countsMalloc())
        GTEST_SKIP() << "JUCE's buffers allocate through malloc, which the sanitizer owns";

    for (const bool sidechainKey : { false, true })
    {
        SCOPED_TRACE (sidechainKey ? "side-chain key" : "self key");
        ChainFixture f;
        f.prepare (48000.0, maxBlock, 4);
        f.controls.duckKey (sidechainKey);
        auto io = noise (2, maxBlock, 0.5f);
        auto side = noise (2, maxBlock, 0.5f, 9);
        std::vector<float*> pointers { io[0].data(), io[1].data() };
        std::vector<float*> sidePointers { side[0].data(), side[1].data() };
        juce::AudioBuffer<float> sideView (sidePointers.data(), 2, maxBlock);

        const auto count = allocationsDuring ([&] {
            f.effect->sidechainBuffer = &sideView;
            f.effect->process (pointers.data(), 2, maxBlock);
        });
        EXPECT_EQ (count, 0u);
    }
}
// A block longer than the prepared maximum while the chain mixes (every stage on, Mix 50 %):
// the chain and its stages run it in prepared-size pieces and allocate nothing for it.
TEST (ChainAllocation, OverSizeBlocksWhileMixingAllocateNothing)
{
    ChainFixture f;
    f.prepare (48000.0, 64, 2);
    chain_scenes::everythingOn (f.controls, 1);
    f.controls.mix (50.0f);
    f.controls.duckKey (true);
    auto warm = noise (2, 64, 0.5f, 1);
    f.run (warm);

    std::size_t total = 0;
    for (int block = 0; block < 8; ++block)
    {
        auto io = noise (2, 1000, 0.5f, (unsigned) block + 2);
        auto side = noise (2, 1000, 0.5f, (unsigned) block + 20);
        std::vector<float*> pointers { io[0].data(), io[1].data() };
        std::vector<float*> sidePointers { side[0].data(), side[1].data() };
        juce::AudioBuffer<float> sideView (sidePointers.data(), 2, 1000);
        total += allocationsDuring ([&] {
            f.effect->sidechainBuffer = &sideView;
            f.effect->process (pointers.data(), 2, 1000);
        });
    }
    EXPECT_EQ (total, 0u);
}
} // namespace
