#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace RuduzAvo
{
// Zero-latency convolution of long responses at any block size, one to two channels.
//
// The first `headSize` samples of the response run as a direct filter; behind them come
// uniformly partitioned FFT levels whose partition size grows fourfold from the head size up to
// `maxPartitionSize` (fewer levels, hence fewer transforms per sample, for a few more
// multiply-adds than doubling). The first level is computed every head-size samples; every longer level
// has one partition period of slack, and its transforms and multiply-adds are spread over the
// head periods of that slack, so no call pays for a whole long partition. Spectra are kept in
// blocks of 16 bins (real parts, then imaginary ones), the blocks of all partitions of one bin
// range side by side, so the multiply-adds walk memory sequentially.
//
// Responses are made on any thread (`makeResponse` allocates) and swapped in on the audio
// thread (`swapResponse`, no allocation, constant time). A swap crossfades: the output stays the
// previous response's until every level has computed the new response's output of the whole
// input history (at most two of the largest partitions later), then fades linearly from one to
// the other over the crossfade length. Only the partitions read during the fade are computed for
// both. `process` and `reset` allocate nothing, take no lock and work with any number of samples
// per call.
class PartitionedConvolution
{
public:
    static constexpr int maxChannels = 2;

    // Float storage aligned for the FFT library's SIMD kernels.
    class AlignedFloats
    {
    public:
        AlignedFloats() = default;
        explicit AlignedFloats (std::size_t size);
        ~AlignedFloats();
        AlignedFloats (AlignedFloats&& other) noexcept;
        AlignedFloats& operator= (AlignedFloats&& other) noexcept;
        AlignedFloats (const AlignedFloats&) = delete;
        AlignedFloats& operator= (const AlignedFloats&) = delete;

        float* get() const noexcept { return data; }
        std::size_t size() const noexcept { return count; }

    private:
        float* data = nullptr;
        std::size_t count = 0;
    };

    // The spectra of one response, made for one preparation of one engine.
    class Response
    {
    public:
        int getLength() const noexcept { return length; }
        int getNumChannels() const noexcept { return numChannels; }

    private:
        friend class PartitionedConvolution;
        std::uint64_t preparation = 0;
        int length = 0;
        int numChannels = 0;
        std::vector<float> head;           // numChannels x headSize taps
        std::vector<int> partitions;       // per level: partitions this response fills
        std::vector<std::size_t> offsets;  // per level: start of its spectra in `spectra`
        AlignedFloats spectra;             // per level, channel, 16-bin block, partition: real then imaginary
    };

    PartitionedConvolution();
    ~PartitionedConvolution();
    PartitionedConvolution (const PartitionedConvolution&) = delete;
    PartitionedConvolution& operator= (const PartitionedConvolution&) = delete;

    // Sizes every buffer for responses of up to maxResponseLength samples and drops the current
    // response (the output is silent until one is swapped in). headSize and maxPartitionSize
    // are rounded up to powers of two. Allocates: not for the audio thread.
    void prepare (int numChannels, int maxResponseLength, int headSize = 64, int maxPartitionSize = 4096);
    bool isPrepared() const noexcept { return prepared; }

    // Transforms a response for this preparation (any thread, concurrently with process; not
    // concurrently with prepare). Samples beyond the prepared maximum length are dropped; a
    // mono response serves both channels. Null when the engine is not prepared.
    std::unique_ptr<Response> makeResponse (const float* const* channels, int numResponseChannels, int length) const;

    // True when the response was made for this preparation.
    bool accepts (const Response& response) const noexcept { return prepared && response.preparation == preparation; }

    // Samples over which a swapped-in response fades in while the previous one fades out: the
    // new one's weight is k / samples at the k-th sample of the fade (0 or 1: a switch). Used
    // from the next swap on.
    void setCrossfadeLength (int samples) noexcept { crossfadeLength = std::max (0, samples); }

    // Puts the given response in place and hands back, through the same pointer, the one no
    // longer in use (or null). Returns false and changes nothing when the response was made for
    // another preparation, or while the previous swap is still in transition: try again later.
    // Before anything has run since a preparation or a reset, it takes over at once.
    bool swapResponse (std::unique_ptr<Response>& response) noexcept;

    // Most samples after a swap until nothing of the previous response is in the output.
    int getSwapTransitionLength() const noexcept;
    // False while the previous swap is in transition (a swap now would be refused).
    bool canSwapNow() const noexcept { return prepared && position >= fadeEnd; }
    // Sample (counted from the last reset) of the latest swap's first faded output.
    std::int64_t getCrossfadeStart() const noexcept { return fadeStart; }

    // In place. Channels beyond numChannels (up to the prepared count) are fed silence.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Forgets the input history: the next sample starts from silence, with the newest response
    // alone (a crossfade under way ends).
    void reset() noexcept;

    // Length of the response in use (0 when none); safe to read from any thread.
    int getResponseLength() const noexcept { return responseLength.load (std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return numChannels; }
    int getHeadSize() const noexcept { return headSize; }

private:
    struct Unit
    {
        enum Kind : std::uint8_t
        {
            forward,
            multiply,
            inverse
        };
        Kind kind;
        std::uint8_t channel;
        int begin;
        int end;
    };

    // A level's output for one response.
    struct Lane
    {
        AlignedFloats accumulator;       // channel x (real, imaginary)
        AlignedFloats outputs;           // channel x 2 halves of size M: ready and being computed
        const Response* job = nullptr;   // the response the job under way runs with (null: none)
        const Response* ready = nullptr; // the response the ready half was computed with
    };

    struct Level
    {
        int size = 0;            // partition size M; transforms of 2M
        int offset = 0;          // first response sample it covers
        int numPartitions = 0;   // for the longest response
        int ticksPerSegment = 0; // head periods per partition period
        bool immediate = false;  // computed at once when a segment completes (no slack)
        void* forwardPlan = nullptr;
        void* inversePlan = nullptr;
        std::size_t stride = 0;  // floats per real or imaginary half spectrum
        std::vector<Unit> units;
        std::vector<int> phaseStart; // units of phase p: [phaseStart[p], phaseStart[p + 1])
        AlignedFloats inputSpectra;  // channel x 16-bin block x (numPartitions + 1) slots x (real, imaginary)
        Lane lanes[2];               // the current response's, the fading one's
        int readyHalf = 0;
        std::int64_t jobSegment = -1; // segment whose output is being computed
    };

    void releasePlans() noexcept;
    void buildSchedule (Level& level, int stagger) const;
    void tick() noexcept;
    void runUnits (Level& level, int firstUnit, int endUnit) noexcept;
    void multiply (Level& level, Lane& lane, const Unit& u) noexcept;
    void inverse (Level& level, Lane& lane, int channel) noexcept;
    // out = the response's output for `len` samples from `position` on (the given lane of every
    // level, then the head).
    void sumOutputs (float* out, int channel, int len, int lane, const Response* r) const noexcept;
    float* inputSpectraOf (Level& level, int channel) const noexcept;
    static int slotOf (const Level& level, std::int64_t segment) noexcept;
    float* outputOf (const Level& level, int lane, int channel, int half) const noexcept;

    bool prepared = false;
    std::uint64_t preparation = 0;
    int numChannels = 0;
    int maxLength = 0;
    int headSize = 64;
    int historySize = 0; // power of two
    std::vector<Level> levels;
    AlignedFloats headInput;  // channel x 2 head periods: the previous and the current one
    AlignedFloats history;    // channel x historySize: ring of the input
    AlignedFloats timeScratch;
    AlignedFloats complexScratch;
    AlignedFloats silence;    // head period of zeros, the input of channels not given
    AlignedFloats fadeScratch; // head period: the incoming response's output during a fade
    std::unique_ptr<Response> current;
    std::unique_ptr<Response> fading; // in the output before fadeEnd; handed back at the next swap
    int crossfadeLength = 0;
    std::int64_t fadeStart = 0; // first sample with `current` in the output
    std::int64_t fadeEnd = 0;   // first sample with `current` alone
    std::int64_t position = 0;  // samples since the last reset
    std::atomic<int> responseLength { 0 };
};
} // namespace RuduzAvo
