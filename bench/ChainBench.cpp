// The whole effect chain as the processor runs it: setters at the start of a block, then the
// chain over the main bus, with denormals flushed. Reports, per sample rate, block pattern and
// scene, the audio thread's CPU time per second of audio (% of one core) and the 99th
// percentile of the block time against the block's own duration, then prints a table.

#include "Effect.h"
#include "ChainScenes.h"
#include "ReverbHall.h"
#include "ReverbPlate.h"
#include "ReverbSpring.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using chain_scenes::Scene;

namespace
{
// Block sizes that alternate inside one prepared maximum, as some hosts deliver them.
constexpr int alternatingMax = 512;
constexpr int alternating[] = { 512, 96, 256, 32, 480, 160, 128, 64 };
constexpr double secondsPerIteration = 1.0;
constexpr int iterations = 3;

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

void pumpMessages()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        mm->runDispatchLoopUntil (1);
}

// Stereo noise at about -12 dBFS peak, long enough that blocks do not repeat within a second.
const juce::AudioBuffer<float>& signal()
{
    static const juce::AudioBuffer<float> noise = [] {
        juce::AudioBuffer<float> b (2, 1 << 19);
        std::minstd_rand rng (7);
        std::uniform_real_distribution<float> dist (-0.25f, 0.25f);
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, dist (rng));
        return b;
    }();
    return noise;
}

struct Result
{
    std::string scene;
    int rate = 0;
    int block = 0;
    double cpuPercent = 0.0;
    double p99Percent = 0.0;
};

std::vector<Result>& results()
{
    static std::vector<Result> r;
    return r;
}

class ChainRunner
{
public:
    ChainRunner (double rate, int blockPattern, Scene sceneToRun)
        : sampleRate (rate), scene (sceneToRun), pattern (blockPattern)
    {
        const int maxBlock = pattern == 0 ? alternatingMax : pattern;
        effect->prepare ({ sampleRate, (juce::uint32) maxBlock, 2 });
        chain_scenes::applyDefaults (controls);
        chain_scenes::apply (controls, scene);
        io.setSize (2, maxBlock);

        // Let the convolutions take up their impulse responses (JUCE loads them on its own
        // thread, and the diffusion rebuild runs on the message thread), then, for the
        // silence scene, fill every tail with a loud passage.
        for (int pass = 0; pass < 4; ++pass)
        {
            runUntimed (0.25);
            pumpMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (60));
        }
        if (scene == Scene::silence)
            runUntimed (2.0, 4.0f);
        silent = scene == Scene::silence;
    }

    ~ChainRunner() { pumpMessages(); }

    int nextBlockSize()
    {
        if (pattern != 0)
            return pattern;
        const int n = alternating[patternIndex];
        patternIndex = (patternIndex + 1) % (int) std::size (alternating);
        return n;
    }

    void fill (int n, float gain)
    {
        // Charged to the audio thread's CPU time with the chain, so kept to a copy.
        const auto& src = signal();
        const int length = src.getNumSamples();
        for (int c = 0; c < 2; ++c)
        {
            if (silent)
            {
                io.clear (c, 0, n);
                continue;
            }
            for (int done = 0; done < n;)
            {
                const int from = (readPos + done) % length;
                const int count = std::min (n - done, length - from);
                juce::FloatVectorOperations::copyWithMultiply (io.getWritePointer (c, done), src.getReadPointer (c, from), gain, count);
                done += count;
            }
        }
        readPos = (readPos + n) % length;
    }

    // One block as processBlock runs it: setters first, then the chain, denormals flushed.
    void processBlock (int n)
    {
        juce::ScopedNoDenormals noDenormals;
        if (scene == Scene::automation)
            chain_scenes::automate (controls, blockCounter);
        ++blockCounter;
        // The processor's side-chain view when the host has not enabled the bus.
        juce::AudioBuffer<float> noSidechain (io.getArrayOfWritePointers(), 0, n);
        effect->sidechainBuffer = &noSidechain;
        effect->process (io.getArrayOfWritePointers(), 2, n);
    }

    void runUntimed (double seconds, float gain = 1.0f)
    {
        for (int done = 0; done < (int) (seconds * sampleRate);)
        {
            const int n = nextBlockSize();
            fill (n, gain);
            processBlock (n);
            done += n;
        }
    }

    const double sampleRate;
    const Scene scene;
    const int pattern;
    std::unique_ptr<Effect> effect = std::make_unique<Effect>();
    ChainControls controls { *effect };
    juce::AudioBuffer<float> io;
    int patternIndex = 0;
    int readPos = 0;
    long blockCounter = 0;
    bool silent = false;
};

void benchChain (benchmark::State& state, Scene scene, int rate, int pattern)
{
    ChainRunner runner ((double) rate, pattern, scene);

    const int blocksPerIteration = (int) (secondsPerIteration * rate / (pattern == 0 ? 32 : pattern)) + 1;
    std::vector<double> blockRatios;
    blockRatios.reserve ((size_t) (blocksPerIteration * iterations));
    double cpuSeconds = 0.0;
    double audioSeconds = 0.0;
    const int rebuildsBefore = runner.effect->reverb.getDiffusionRebuildCount();

    // One second of audio, timed block by block; the CPU time is the calling thread's.
    auto runSecond = [&runner, &blockRatios, rate] (double& wall, double& cpu) {
        wall = 0.0;
        int done = 0;
        const double cpuStart = threadCpuSeconds();
        while (done < (int) (secondsPerIteration * rate))
        {
            const int n = runner.nextBlockSize();
            runner.fill (n, 1.0f);

            const auto t0 = std::chrono::steady_clock::now();
            runner.processBlock (n);
            const auto t1 = std::chrono::steady_clock::now();

            const double seconds = std::chrono::duration<double> (t1 - t0).count();
            wall += seconds;
            blockRatios.push_back (seconds / ((double) n / rate));
            done += n;
        }
        cpu = threadCpuSeconds() - cpuStart;
        return done;
    };

    for (auto _ : state)
    {
        double wall = 0.0, cpu = 0.0;
        int done = 0;
        if (scene == Scene::automation)
        {
            // The diffusion rebuilds run on the message thread while the audio thread works,
            // as in a host: the audio thread neither waits for them nor pays for them, and it
            // never sleeps between blocks (a sleep would hand its core and caches to others).
            std::atomic<bool> finished { false };
            std::thread audio ([&] {
                done = runSecond (wall, cpu);
                finished.store (true);
            });
            while (! finished.load())
                pumpMessages();
            audio.join();
        }
        else
        {
            done = runSecond (wall, cpu);
        }

        cpuSeconds += cpu;
        audioSeconds += (double) done / rate;
        state.SetIterationTime (wall);
    }

    std::sort (blockRatios.begin(), blockRatios.end());
    const double p99 = blockRatios.empty() ? 0.0 : blockRatios[(size_t) (0.99 * (double) (blockRatios.size() - 1))];
    const double cpuPercent = 100.0 * cpuSeconds / audioSeconds;

    state.counters["cpu_%"] = cpuPercent;
    state.counters["p99_%block"] = 100.0 * p99;
    state.counters["rebuilds/s"] = (double) (runner.effect->reverb.getDiffusionRebuildCount() - rebuildsBefore) / audioSeconds;
    results().push_back ({ chain_scenes::name (scene), rate, pattern, cpuPercent, 100.0 * p99 });
}

// Clearing the tails of all three reverb algorithms after a loud passage, as the section does
// when it is switched off, against the duration of a 64-sample block at the rate.
void benchClearTails (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    ReverbPlate plate;
    ReverbHall hall;
    ReverbSpring spring;
    ReverbApi* algorithms[] = { &plate, &hall, &spring };
    std::minstd_rand rng (9);
    std::uniform_real_distribution<double> dist (-0.5, 0.5);
    for (auto* a : algorithms)
    {
        a->init ((float) rate);
        a->setTime (5.0f);
        a->setSize (ReverbApi::maxSizePercent);
    }

    double seconds = 0.0;
    for (auto _ : state)
    {
        for (auto* a : algorithms)
            for (int i = 0; i < 4096; ++i)
            {
                double l = dist (rng), r = dist (rng);
                a->process (l, r);
            }
        const auto t0 = std::chrono::steady_clock::now();
        for (auto* a : algorithms)
            a->clear();
        const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        seconds += t;
        state.SetIterationTime (t);
    }
    state.counters["%block64"] = 100.0 * seconds / (double) state.iterations() / (64.0 / rate);
}

// One reverb algorithm on its own, fed stereo noise in blocks of 512 at the rate; reports the
// time per second of audio as a percentage of one core (items are samples).
void benchAlgorithm (benchmark::State& state)
{
    const int type = (int) state.range (0);
    const double rate = (double) state.range (1);
    const bool gliding = state.range (2) != 0;
    std::unique_ptr<ReverbApi> algorithm;
    if (type == 0)
        algorithm = std::make_unique<ReverbPlate>();
    else if (type == 1)
        algorithm = std::make_unique<ReverbHall>();
    else
        algorithm = std::make_unique<ReverbSpring>();
    algorithm->init ((float) rate);
    algorithm->setTime (5.0f);
    algorithm->setSize (25.0f);
    algorithm->setDamp (10000.0f);
    algorithm->setDetune (5.0f);

    constexpr int block = 512;
    std::vector<double> noise (2 * 65536), left (block), right (block);
    std::minstd_rand rng (4);
    std::uniform_real_distribution<double> dist (-0.25, 0.25);
    for (auto& x : noise)
        x = dist (rng);

    size_t pos = 0;
    int blocks = 0;
    for (auto _ : state)
    {
        // Gliding: a new size every 32 blocks, so the size never settles.
        if (gliding && ++blocks % 32 == 0)
            algorithm->setSize ((blocks / 32) % 2 == 0 ? 25.0f : 75.0f);
        for (int i = 0; i < block; ++i)
        {
            left[(size_t) i] = noise[pos + (size_t) (2 * i)];
            right[(size_t) i] = noise[pos + (size_t) (2 * i + 1)];
        }
        pos = (pos + 2 * block) % (noise.size() - 2 * block);
        algorithm->processBlock (left.data(), right.data(), block);
        benchmark::DoNotOptimize (left.data());
    }
    // CPU seconds per second of audio, in percent.
    state.counters["cpu_%"] = benchmark::Counter ((double) block / rate / 100.0,
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One rebuild of the reverb's diffusion response, as the message thread (or, offline, the audio
// thread) makes it when the diffuse amount moves: the noise response and its spectra.
void benchDiffusionRebuild (benchmark::State& state)
{
    EmberReverb reverb;
    reverb.prepare ({ (double) state.range (0), 512, 2 });
    reverb.setDiffuse ((float) state.range (1));
    for (auto _ : state)
        reverb.calcDiffusionIr();
}

// JUCE's FFT as the convolutions use it (real-only forward and inverse), to compare engines.
void benchFft (benchmark::State& state)
{
    const int order = (int) state.range (0);
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) (2 << order), 0.0f);
    std::minstd_rand rng (3);
    for (int i = 0; i < (1 << order); ++i)
        data[(size_t) i] = (float) rng() / (float) rng.max() - 0.5f;

    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data(), true);
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
    state.SetItemsProcessed (state.iterations());
}

void printTable()
{
    std::printf ("\n%-10s %8s %8s %10s %14s\n", "scene", "rate", "block", "CPU %core", "p99 %of block");
    for (const auto& r : results())
    {
        const std::string block = r.block == 0 ? "alt<=" + std::to_string (alternatingMax) : std::to_string (r.block);
        std::printf ("%-10s %8d %8s %10.2f %14.2f\n", r.scene.c_str(), r.rate, block.c_str(), r.cpuPercent, r.p99Percent);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    for (int order : { 8, 9, 10, 11 })
        benchmark::RegisterBenchmark (("fft/order" + std::to_string (order)).c_str(), benchFft)->Arg (order);

    benchmark::RegisterBenchmark ("reverb/clear-tails", benchClearTails)
        ->Arg (48000)
        ->Arg (192000)
        ->UseManualTime()
        ->Iterations (200)
        ->Unit (benchmark::kMicrosecond);

    for (const int rate : { 48000, 96000 })
        for (const int diffuse : { 50, 100 })
            benchmark::RegisterBenchmark (("reverb/diffusion-rebuild/" + std::to_string (rate) + "/" + std::to_string (diffuse)).c_str(),
                                          benchDiffusionRebuild)
                ->Args ({ rate, diffuse })
                ->Unit (benchmark::kMillisecond);

    for (const int type : { 0, 1, 2 })
        for (const int rate : { 48000, 96000 })
            benchmark::RegisterBenchmark (("reverb/algorithm/" + std::string (type == 0 ? "plate" : type == 1 ? "hall" : "spring") + "/"
                                           + std::to_string (rate)).c_str(),
                                          benchAlgorithm)
                ->Args ({ type, rate, 0 })
                ->Unit (benchmark::kMicrosecond);
    for (const int type : { 1, 2 })
        benchmark::RegisterBenchmark (("reverb/algorithm/" + std::string (type == 1 ? "hall" : "spring") + "/48000/gliding").c_str(),
                                      benchAlgorithm)
            ->Args ({ type, 48000, 1 })
            ->Iterations (1000)
            ->Unit (benchmark::kMicrosecond);

    for (const Scene scene : chain_scenes::allScenes)
        for (const int rate : { 44100, 48000, 96000 })
            for (const int block : { 32, 64, 128, 256, 512, 1024, 0 })
            {
                const std::string name = "chain/" + chain_scenes::name (scene) + "/" + std::to_string (rate) + "/"
                                         + (block == 0 ? std::string ("alternating") : std::to_string (block));
                benchmark::RegisterBenchmark (name.c_str(),
                                              [scene, rate, block] (benchmark::State& s) { benchChain (s, scene, rate, block); })
                    ->UseManualTime()
                    ->Iterations (iterations)
                    ->Unit (benchmark::kMillisecond);
            }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
