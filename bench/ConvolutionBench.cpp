// The diffusion convolution on its own: a one-second stereo noise response at the given rate and
// block size (0: sizes that change every block, up to 512), with partitions of up to `top`
// samples, through the partitioned engine and, for comparison, through JUCE's uniformly
// partitioned dsp::Convolution. Reports the CPU time per second of audio (% of one core) and the
// 99th percentile of the block time against the block's duration. With `others` set, every
// block is followed (untimed) by a pass over that many kilobytes of other memory, cycling
// through 8 MB, as the rest of the chain does between two calls: the convolution's spectra then
// come from beyond the core's caches, as they do in the chain.

#include "PartitionedConvolution.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace
{
enum Engine
{
    partitioned = 0,
    juceUniform = 1
};

constexpr int changingSizes[] = { 512, 96, 256, 32, 480, 160, 128, 64 };

// Memory that the rest of a chain would touch between two blocks.
class OtherWork
{
public:
    explicit OtherWork (int kilobytesPerBlock) : perBlock ((std::size_t) kilobytesPerBlock * 1024 / sizeof (float)) {}

    void run()
    {
        if (perBlock == 0)
            return;
        for (std::size_t i = 0; i < perBlock; i += 16, position = (position + 16) % memory.size())
            memory[position] += 1.0f;
    }

private:
    std::vector<float> memory = std::vector<float> ((std::size_t) 8 << 18); // 8 MB
    std::size_t perBlock;
    std::size_t position = 0;
};

juce::AudioBuffer<float> noise (int channels, int length, unsigned seed, bool decaying)
{
    juce::AudioBuffer<float> b (channels, length);
    std::minstd_rand rng (seed);
    std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, dist (rng) * (decaying ? std::pow (10.0f, -5.0f * (float) i / (float) length) : 1.0f));
    return b;
}

void benchConvolution (benchmark::State& state)
{
    const auto engine = (Engine) state.range (0);
    const int rate = (int) state.range (1);
    const bool changing = state.range (2) == 0;
    const int maxBlock = changing ? changingSizes[0] : (int) state.range (2);
    const auto response = noise (2, rate, 1, true);
    const auto input = noise (2, rate, 2, false);
    juce::AudioBuffer<float> io (2, maxBlock);
    OtherWork others ((int) state.range (4));

    RuduzAvo::PartitionedConvolution ours;
    juce::dsp::Convolution theirs;
    if (engine == partitioned)
    {
        ours.prepare (2, rate, 64, (int) state.range (3));
        auto r = ours.makeResponse (response.getArrayOfReadPointers(), 2, rate);
        ours.swapResponse (r);
    }
    else
    {
        theirs.prepare ({ (double) rate, (juce::uint32) maxBlock, 2 });
        theirs.loadImpulseResponse (juce::AudioBuffer<float> (response), (double) rate, juce::dsp::Convolution::Stereo::yes,
                                    juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        // JUCE takes the response up on its own thread.
        while (theirs.getCurrentIRSize() != rate)
        {
            juce::dsp::AudioBlock<float> b (io.getArrayOfWritePointers(), 2, (std::size_t) maxBlock);
            theirs.process (juce::dsp::ProcessContextReplacing<float> (b));
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    std::vector<double> ratios;
    double wallTotal = 0.0, audioTotal = 0.0;
    std::size_t next = 0;
    for (auto _ : state)
    {
        double wall = 0.0;
        int start = 0;
        for (;;)
        {
            const int block = changing ? changingSizes[next++ % std::size (changingSizes)] : maxBlock;
            if (start + block > rate)
                break;
            for (int c = 0; c < 2; ++c)
                io.copyFrom (c, 0, input, c, start, block);
            const auto t0 = std::chrono::steady_clock::now();
            if (engine == partitioned)
                ours.process (io.getArrayOfWritePointers(), 2, block);
            else
            {
                juce::dsp::AudioBlock<float> b (io.getArrayOfWritePointers(), 2, (std::size_t) block);
                theirs.process (juce::dsp::ProcessContextReplacing<float> (b));
            }
            const auto t1 = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double> (t1 - t0).count();
            wall += seconds;
            ratios.push_back (seconds * rate / block);
            start += block;
            others.run();
        }
        wallTotal += wall;
        audioTotal += (double) start / rate;
        state.SetIterationTime (wall);
    }
    std::sort (ratios.begin(), ratios.end());
    state.counters["cpu_%"] = 100.0 * wallTotal / audioTotal;
    state.counters["p99_%block"] = ratios.empty() ? 0.0 : 100.0 * ratios[(std::size_t) (0.99 * (double) (ratios.size() - 1))];
}

void convolutionArguments (benchmark::internal::Benchmark* b)
{
    for (int engine : { partitioned, juceUniform })
        for (const auto& [rate, block] : { std::pair { 44100, 64 }, { 48000, 64 }, { 48000, 512 }, { 48000, 0 }, { 96000, 64 },
                                           { 96000, 512 }, { 192000, 64 } })
            b->Args ({ engine, rate, block, 4096, 0 });
    // Longer top partitions, for comparison.
    for (int top : { 8192, 16384, 65536 })
        for (int rate : { 48000, 96000, 192000 })
            b->Args ({ partitioned, rate, 64, top, 0 });
    // Between other work, as in the chain.
    for (int rate : { 48000, 96000, 192000 })
        b->Args ({ partitioned, rate, 64, 4096, 256 });
}
} // namespace

BENCHMARK (benchConvolution)
    ->Name ("convolution")
    ->ArgNames ({ "juce", "rate", "block", "top", "others" })
    ->Apply (convolutionArguments)
    ->UseManualTime()
    ->Iterations (3)
    ->Unit (benchmark::kMillisecond);
