#include "PartitionedConvolution.h"

#include <fftw3.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace RuduzAvo
{
namespace
{
// FFTW's planner is not thread-safe; executing a finished plan is.
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

std::atomic<std::uint64_t> preparationCounter { 0 };

int nextPowerOfTwo (int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Half-spectrum lengths rounded up so every array starts on a 64-byte boundary.
std::size_t strideFor (int bins)
{
    return ((std::size_t) bins + 15u) & ~(std::size_t) 15u;
}

// Spectra are stored in blocks of 16 bins, the 16 real parts followed by the 16 imaginary ones;
// the blocks of one bin range for every partition (or input slot) lie next to each other, so a
// multiply reads two sequential streams instead of four per partition.
constexpr int blockBins = 16;
constexpr std::size_t blockFloats = 2 * blockBins;

// Writes FFTW's interleaved half spectrum into blocks `blockStride` floats apart.
void deinterleaveBlocks (const float* __restrict in, float* __restrict out, int bins, std::size_t blockStride, float scale) noexcept
{
    for (int k0 = 0; k0 < bins; k0 += blockBins, out += blockStride)
    {
        const int n = std::min (blockBins, bins - k0);
        const float* c = in + 2 * k0;
        for (int j = 0; j < n; ++j)
        {
            out[j] = c[2 * j] * scale;
            out[blockBins + j] = c[2 * j + 1] * scale;
        }
    }
}

void interleave (const float* __restrict re, const float* __restrict im, float* __restrict out, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        out[2 * k] = re[k];
        out[2 * k + 1] = im[k];
    }
}

// Where the next row of a multiply will be read, so its lines can be asked for while this row
// is summed: the row is reread only once per partition period, long after the caches have let it
// go, and the prefetchers lose the stream at each of its jumps (the ring's wrap, the next row's
// first slot).
struct RowsAhead
{
    const float* x;    // next x block to ask for; wraps from xEnd to xWrap
    const float* xEnd;
    const float* xWrap;
    const float* h;    // next h block to ask for

    void askForNext() noexcept
    {
        if (x == xEnd)
            x = xWrap;
        // A block is two 64-byte lines.
        _mm_prefetch (reinterpret_cast<const char*> (x), _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (x + 16), _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (h), _MM_HINT_T0);
        _mm_prefetch (reinterpret_cast<const char*> (h + 16), _MM_HINT_T0);
        x += blockFloats;
        h += blockFloats;
    }
};

// Adds x_p h_p for `count` partitions of one block, x_p and h_p each `blockFloats` after the
// previous one, to the sums (which it starts when `first`), asking for one block of the next
// row per partition.
inline void addProducts (__m128* sr, __m128* si, const float* a, const float* g, int count, bool first, RowsAhead& ahead) noexcept
{
    for (int p = 0; p < count; ++p, a += blockFloats, g += blockFloats)
    {
        ahead.askForNext();
        for (int v = 0; v < 4; ++v)
        {
            const __m128 xr = _mm_load_ps (a + 4 * v), xi = _mm_load_ps (a + blockBins + 4 * v);
            const __m128 hr = _mm_load_ps (g + 4 * v), hi = _mm_load_ps (g + blockBins + 4 * v);
            const __m128 re = _mm_sub_ps (_mm_mul_ps (xr, hr), _mm_mul_ps (xi, hi));
            const __m128 im = _mm_add_ps (_mm_mul_ps (xr, hi), _mm_mul_ps (xi, hr));
            sr[v] = first && p == 0 ? re : _mm_add_ps (sr[v], re);
            si[v] = first && p == 0 ? im : _mm_add_ps (si[v], im);
        }
    }
}

// y = sum over p of x_p h_p for the blocks [firstBlock, endBlock): the partitions added in order
// p = 0, 1, ..., each complex product rounded as (re re - im im, re im + im re), with the sums of
// a block held in registers across the partitions. Block b of x_p is slot (q0 + p) mod slots of
// x's row b; block b of h_p is entry p of h's row b (rows of `partitions` blocks, `rows` of them).
void sumProducts (float* __restrict yr, float* __restrict yi, const float* x, int slots, int q0, const float* h,
                  int partitions, int count, int firstBlock, int endBlock, int rows) noexcept
{
    const int before = std::min (count, slots - q0); // slots q0, q0 + 1, ... before the ring wraps
    const auto xRowFloats = (std::size_t) slots * blockFloats;
    const auto hRowFloats = (std::size_t) partitions * blockFloats;
    for (int b = firstBlock; b < endBlock; ++b)
    {
        const float* xRow = x + (std::size_t) b * xRowFloats;
        const float* g = h + (std::size_t) b * hRowFloats;
        // The next row is read in the same order: from slot q0 on, wrapping to slot 0. The last
        // row asks for itself again, which costs nothing.
        const bool last = b + 1 == rows;
        const float* nextRow = last ? xRow : xRow + xRowFloats;
        RowsAhead ahead { nextRow + (std::size_t) q0 * blockFloats, nextRow + xRowFloats, nextRow, last ? g : g + hRowFloats };
        __m128 sr[4] {}, si[4] {};
        addProducts (sr, si, xRow + (std::size_t) q0 * blockFloats, g, before, true, ahead);
        addProducts (sr, si, xRow, g + (std::size_t) before * blockFloats, count - before, false, ahead);
        for (int v = 0; v < 4; ++v)
        {
            _mm_store_ps (yr + b * blockBins + 4 * v, sr[v]);
            _mm_store_ps (yi + b * blockBins + 4 * v, si[v]);
        }
    }
}

void addTo (float* __restrict out, const float* __restrict in, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i];
}

// out[v * 4 .. v * 4 + 3] for V vectors from `i` on: each output held in a register across the
// taps; V independent sums hide the latency of the additions.
template <int V>
void addFilteredVectors (float* __restrict out, const float* x, const float* __restrict h, int taps, int i) noexcept
{
    __m128 a[V];
    for (int v = 0; v < V; ++v)
        a[v] = _mm_loadu_ps (out + i + 4 * v);
    const float* xi = x + i;
    for (int k = 0; k < taps; ++k)
    {
        const __m128 g = _mm_set1_ps (h[k]);
        for (int v = 0; v < V; ++v)
            a[v] = _mm_add_ps (a[v], _mm_mul_ps (_mm_loadu_ps (xi + 4 * v - k), g));
    }
    for (int v = 0; v < V; ++v)
        _mm_storeu_ps (out + i + 4 * v, a[v]);
}

// out[i] += sum over k of x[i - k] h[k], the taps added in order k = 0, 1, ... as one tap after
// the other over the block would, but with each output held in a register across the taps.
void addFiltered (float* __restrict out, const float* x, const float* __restrict h, int taps, int n) noexcept
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
        addFilteredVectors<8> (out, x, h, taps, i);
    for (; i + 4 <= n; i += 4)
        addFilteredVectors<1> (out, x, h, taps, i);
    for (; i < n; ++i)
    {
        float a = out[i];
        for (int k = 0; k < taps; ++k)
            a += x[i - k] * h[k];
        out[i] = a;
    }
}

// Relative costs used to spread a level's work evenly: one transform of n points, one bin of
// a complex multiply-add.
double transformCost (int n) { return (double) n * std::log2 ((double) n); }
constexpr double binCost = 3.5;
// A multiply unit sums every partition's products over a span of bins: spans of about this many
// bin-partitions keep the units small enough to spread, and are a multiple of 16 bins.
constexpr int binPartitionsPerUnit = 4096;
} // namespace

//==============================================================================
PartitionedConvolution::AlignedFloats::AlignedFloats (std::size_t size) : count (size)
{
    data = static_cast<float*> (fftwf_malloc (std::max<std::size_t> (1, size) * sizeof (float)));
    if (data == nullptr)
        throw std::bad_alloc();
    std::fill (data, data + size, 0.0f);
}

PartitionedConvolution::AlignedFloats::~AlignedFloats()
{
    if (data != nullptr)
        fftwf_free (data);
}

PartitionedConvolution::AlignedFloats::AlignedFloats (AlignedFloats&& other) noexcept
    : data (other.data), count (other.count)
{
    other.data = nullptr;
    other.count = 0;
}

PartitionedConvolution::AlignedFloats& PartitionedConvolution::AlignedFloats::operator= (AlignedFloats&& other) noexcept
{
    std::swap (data, other.data);
    std::swap (count, other.count);
    return *this;
}

//==============================================================================
PartitionedConvolution::PartitionedConvolution() = default;

PartitionedConvolution::~PartitionedConvolution()
{
    releasePlans();
}

void PartitionedConvolution::releasePlans() noexcept
{
    const std::lock_guard<std::mutex> lock (plannerMutex());
    for (auto& level : levels)
    {
        if (level.forwardPlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (level.forwardPlan));
        if (level.inversePlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (level.inversePlan));
        level.forwardPlan = level.inversePlan = nullptr;
    }
}

void PartitionedConvolution::prepare (int channels, int maxResponseLength, int head, int maxPartitionSize)
{
    releasePlans();
    levels.clear();
    current.reset();
    fading.reset();
    responseLength.store (0, std::memory_order_relaxed);

    numChannels = std::clamp (channels, 1, maxChannels);
    maxLength = std::max (1, maxResponseLength);
    headSize = nextPowerOfTwo (std::clamp (head, 1, 1 << 14));
    const int maxSize = nextPowerOfTwo (std::max (headSize, maxPartitionSize));

    // Partition sizes grow fourfold (the last step may be less, to end on the largest). Each level
    // ends where the next one's partitions, N, start, at 2N: every level but the first (which
    // starts at B) has one partition period between a completed input segment and its first
    // output.
    for (int size = headSize, offset = headSize; offset < maxLength; size = std::min (4 * size, maxSize))
    {
        Level level;
        level.size = size;
        level.offset = offset;
        const int end = size >= maxSize ? maxLength : std::min (maxLength, 2 * std::min (4 * size, maxSize));
        level.numPartitions = (end - offset + size - 1) / size;
        level.ticksPerSegment = size / headSize;
        level.immediate = levels.empty();
        level.stride = strideFor (size + 1);
        levels.push_back (std::move (level));
        offset = end;
    }

    const std::size_t maxTransform = levels.empty() ? 2u : 2u * (std::size_t) levels.back().size;
    timeScratch = AlignedFloats (maxTransform);
    complexScratch = AlignedFloats (maxTransform + 16);
    headInput = AlignedFloats ((std::size_t) numChannels * 2u * (std::size_t) headSize);
    silence = AlignedFloats ((std::size_t) headSize);
    fadeScratch = AlignedFloats ((std::size_t) headSize);
    historySize = nextPowerOfTwo ((int) std::max<std::size_t> (2u * (std::size_t) headSize, 2u * maxTransform));
    history = AlignedFloats ((std::size_t) numChannels * (std::size_t) historySize);

    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        for (auto& level : levels)
        {
            const int n = 2 * level.size;
            auto* complexData = reinterpret_cast<fftwf_complex*> (complexScratch.get());
            level.forwardPlan = fftwf_plan_dft_r2c_1d (n, timeScratch.get(), complexData, FFTW_ESTIMATE);
            level.inversePlan = fftwf_plan_dft_c2r_1d (n, complexData, timeScratch.get(), FFTW_ESTIMATE);
        }
    }

    for (std::size_t i = 0; i < levels.size(); ++i)
    {
        auto& level = levels[i];
        const auto ch = (std::size_t) numChannels;
        level.inputSpectra = AlignedFloats (ch * (std::size_t) (level.numPartitions + 1) * 2u * level.stride);
        for (auto& lane : level.lanes)
        {
            lane.accumulator = AlignedFloats (ch * 2u * level.stride);
            lane.outputs = AlignedFloats (ch * 2u * (std::size_t) level.size);
        }
        buildSchedule (level, (int) i - 1);
    }

    preparation = ++preparationCounter;
    prepared = true;
    reset();
}

void PartitionedConvolution::buildSchedule (Level& level, int stagger) const
{
    level.units.clear();
    const int bins = level.size + 1;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        level.units.push_back ({ Unit::forward, (std::uint8_t) ch, 0, bins });
        const int span = std::max (16, binPartitionsPerUnit / std::max (1, level.numPartitions) / 16 * 16);
        for (int b = 0; b < bins; b += span)
            level.units.push_back ({ Unit::multiply, (std::uint8_t) ch, b, std::min (bins, b + span) });
        level.units.push_back ({ Unit::inverse, (std::uint8_t) ch, 0, bins });
    }

    const int phases = level.immediate ? 1 : level.ticksPerSegment;
    level.phaseStart.assign ((std::size_t) phases + 1, (int) level.units.size());
    level.phaseStart[0] = 0;
    if (phases == 1)
        return;

    // Each unit starts in the phase its share of the level's cost reaches. Levels start at
    // different phases so their first transforms do not all fall on the same head period.
    auto cost = [&level] (const Unit& u) {
        return u.kind == Unit::multiply ? binCost * (u.end - u.begin) * level.numPartitions : transformCost (2 * level.size);
    };
    double total = 0.0;
    for (const auto& u : level.units)
        total += cost (u);
    const int first = std::clamp (stagger, 0, phases - 1);
    const int span = phases - first;
    std::vector<int> phaseOf;
    double before = 0.0;
    for (const auto& u : level.units)
    {
        phaseOf.push_back (std::min (phases - 1, first + (int) std::floor (before * span / total)));
        before += cost (u);
    }
    for (int p = 0; p <= phases; ++p)
        level.phaseStart[(std::size_t) p] = (int) (std::lower_bound (phaseOf.begin(), phaseOf.end(), p) - phaseOf.begin());
}

void PartitionedConvolution::reset() noexcept
{
    position = 0;
    fadeStart = fadeEnd = 0;
    std::fill (headInput.get(), headInput.get() + headInput.size(), 0.0f);
    for (auto& level : levels)
    {
        level.readyHalf = 0;
        level.jobSegment = -1;
        for (auto& lane : level.lanes)
            lane.job = lane.ready = nullptr;
    }
}

//==============================================================================
std::unique_ptr<PartitionedConvolution::Response> PartitionedConvolution::makeResponse (const float* const* channels,
                                                                                        int numResponseChannels,
                                                                                        int length) const
{
    if (! prepared || channels == nullptr || numResponseChannels <= 0)
        return nullptr;

    auto r = std::make_unique<Response>();
    r->preparation = preparation;
    r->numChannels = std::min (numResponseChannels, numChannels);
    r->length = std::clamp (length, 0, maxLength);
    const auto rc = (std::size_t) r->numChannels;
    const auto b = (std::size_t) headSize;

    r->head.assign (rc * b, 0.0f);
    for (std::size_t ch = 0; ch < rc; ++ch)
        std::copy (channels[ch], channels[ch] + std::min<std::size_t> (b, (std::size_t) r->length), r->head.begin() + (std::ptrdiff_t) (ch * b));

    std::size_t total = 0;
    for (const auto& level : levels)
    {
        const int filled = r->length > level.offset ? (r->length - level.offset + level.size - 1) / level.size : 0;
        r->partitions.push_back (std::min (filled, level.numPartitions));
        r->offsets.push_back (total);
        total += rc * (std::size_t) r->partitions.back() * 2u * level.stride;
    }
    r->spectra = AlignedFloats (total);

    AlignedFloats time (timeScratch.size());
    AlignedFloats spectrum (complexScratch.size());
    for (std::size_t li = 0; li < levels.size(); ++li)
    {
        const auto& level = levels[li];
        const int n = 2 * level.size;
        const int partitions = r->partitions[li];
        for (std::size_t ch = 0; ch < rc; ++ch)
        {
            for (int p = 0; p < partitions; ++p)
            {
                const int start = level.offset + p * level.size;
                const int count = std::min (level.size, r->length - start);
                std::copy (channels[ch] + start, channels[ch] + start + count, time.get());
                std::fill (time.get() + count, time.get() + n, 0.0f);
                fftwf_execute_dft_r2c (static_cast<fftwf_plan> (level.forwardPlan), time.get(),
                                       reinterpret_cast<fftwf_complex*> (spectrum.get()));
                float* h = r->spectra.get() + r->offsets[li] + ch * (std::size_t) partitions * 2u * level.stride
                           + (std::size_t) p * blockFloats;
                // The inverse transform is unscaled: fold 1 / n into the response.
                deinterleaveBlocks (spectrum.get(), h, level.size + 1, (std::size_t) partitions * blockFloats, 1.0f / (float) n);
            }
        }
    }
    return r;
}

bool PartitionedConvolution::swapResponse (std::unique_ptr<Response>& response) noexcept
{
    if (response == nullptr || ! accepts (*response) || position < fadeEnd)
        return false;
    // The fading response of the last swap is unused now: it goes back to the caller, and the
    // running one fades out (unless nothing has run since the last reset). Its lanes, with the
    // jobs under way, become the fading ones.
    std::swap (fading, current);
    std::swap (current, response);
    for (auto& level : levels)
    {
        std::swap (level.lanes[0], level.lanes[1]);
        level.lanes[0].job = level.lanes[0].ready = nullptr;
    }

    // The fade starts where every level reads an output computed after the swap: an immediate
    // level from its next head period on, the others from the period after their next one.
    fadeStart = position;
    if (position > 0)
        for (const auto& level : levels)
        {
            const std::int64_t m = level.size;
            fadeStart = std::max (fadeStart, (position / m + (level.immediate ? 1 : 2)) * m);
        }
    fadeEnd = position > 0 ? fadeStart + std::max (0, crossfadeLength - 1) : 0;
    responseLength.store (current->length, std::memory_order_relaxed);
    return true;
}

int PartitionedConvolution::getSwapTransitionLength() const noexcept
{
    int wait = 0;
    for (const auto& level : levels)
        wait = std::max (wait, level.immediate ? level.size : 2 * level.size);
    return wait + std::max (0, crossfadeLength - 1);
}

//==============================================================================
float* PartitionedConvolution::inputSpectraOf (Level& level, int channel) const noexcept
{
    return level.inputSpectra.get() + (std::size_t) channel * (std::size_t) (level.numPartitions + 1) * 2u * level.stride;
}

int PartitionedConvolution::slotOf (const Level& level, std::int64_t segment) noexcept
{
    // Descending, so the segments s, s - 1, s - 2, ... of a multiply lie at ascending slots.
    const int slots = level.numPartitions + 1;
    return slots - 1 - (int) (segment % slots);
}

float* PartitionedConvolution::outputOf (const Level& level, int lane, int channel, int half) const noexcept
{
    return level.lanes[lane].outputs.get() + ((std::size_t) channel * 2u + (std::size_t) half) * (std::size_t) level.size;
}

void PartitionedConvolution::multiply (Level& level, Lane& lane, const Unit& u) noexcept
{
    const auto levelIndex = (std::size_t) (&level - levels.data());
    const Response* r = lane.job;
    const int filled = r->partitions[levelIndex];
    const int ch = u.channel;
    const std::size_t stride = level.stride;
    float* yr = lane.accumulator.get() + (std::size_t) ch * 2u * stride;
    float* yi = yr + stride;

    // Partitions with a response and an input so far: [0, count).
    const int count = (int) std::min<std::int64_t> (filled, level.jobSegment + 1);
    if (count <= 0)
    {
        std::fill (yr + u.begin, yr + u.end, 0.0f);
        std::fill (yi + u.begin, yi + u.end, 0.0f);
        return;
    }
    const int rc = std::min (ch, r->numChannels - 1);
    const float* h = r->spectra.get() + r->offsets[levelIndex] + (std::size_t) rc * (std::size_t) filled * 2u * stride;
    // The span is rounded up into the arrays' zero padding (stride is a multiple of 16).
    const int firstBlock = u.begin / blockBins;
    const int endBlock = firstBlock + (u.end - u.begin + blockBins - 1) / blockBins;
    sumProducts (yr, yi, inputSpectraOf (level, ch), level.numPartitions + 1, slotOf (level, level.jobSegment), h, filled, count,
                 firstBlock, endBlock, (int) (stride / blockBins));
}

void PartitionedConvolution::inverse (Level& level, Lane& lane, int ch) noexcept
{
    const auto levelIndex = (std::size_t) (&level - levels.data());
    const int m = level.size;
    float* out = lane.outputs.get() + ((std::size_t) ch * 2u + (std::size_t) (level.readyHalf ^ 1)) * (std::size_t) m;
    if (lane.job->partitions[levelIndex] == 0)
    {
        std::fill (out, out + m, 0.0f);
        return;
    }
    const float* yr = lane.accumulator.get() + (std::size_t) ch * 2u * level.stride;
    interleave (yr, yr + level.stride, complexScratch.get(), m + 1);
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (level.inversePlan), reinterpret_cast<fftwf_complex*> (complexScratch.get()),
                           timeScratch.get());
    // Overlap-save: the second half is the linear part.
    std::memcpy (out, timeScratch.get() + m, (std::size_t) m * sizeof (float));
}

void PartitionedConvolution::runUnits (Level& level, int firstUnit, int endUnit) noexcept
{
    const std::int64_t segment = level.jobSegment;
    const int m = level.size;

    for (int i = firstUnit; i < endUnit; ++i)
    {
        const Unit& u = level.units[(std::size_t) i];
        const int ch = u.channel;

        switch (u.kind)
        {
            case Unit::forward:
            {
                // The window of the last two segments: samples [(s - 1) M, (s + 1) M).
                const float* ring = history.get() + (std::size_t) ch * (std::size_t) historySize;
                float* window = timeScratch.get();
                const std::int64_t start = (segment - 1) * m;
                int copied = 0;
                if (start < 0)
                {
                    std::fill (window, window + m, 0.0f);
                    copied = m;
                }
                while (copied < 2 * m)
                {
                    const int at = (int) ((start + copied) & (historySize - 1));
                    const int count = std::min (2 * m - copied, historySize - at);
                    std::memcpy (window + copied, ring + at, (std::size_t) count * sizeof (float));
                    copied += count;
                }
                fftwf_execute_dft_r2c (static_cast<fftwf_plan> (level.forwardPlan), window,
                                       reinterpret_cast<fftwf_complex*> (complexScratch.get()));
                const int slots = level.numPartitions + 1;
                deinterleaveBlocks (complexScratch.get(), inputSpectraOf (level, ch) + (std::size_t) slotOf (level, segment) * blockFloats,
                                    m + 1, (std::size_t) slots * blockFloats, 1.0f);
                break;
            }
            case Unit::multiply:
                for (auto& lane : level.lanes)
                    if (lane.job != nullptr)
                        multiply (level, lane, u);
                break;
            case Unit::inverse:
                for (auto& lane : level.lanes)
                    if (lane.job != nullptr)
                        inverse (level, lane, ch);
                break;
        }
    }
}

void PartitionedConvolution::tick() noexcept
{
    const std::int64_t ticks = position / headSize;
    for (auto& level : levels)
    {
        const int phases = (int) level.phaseStart.size() - 1;
        const int phase = level.immediate ? 0 : (int) (ticks % level.ticksPerSegment);
        if (phase == 0)
        {
            if (! level.immediate && level.jobSegment >= 0)
            {
                level.readyHalf ^= 1;
                for (auto& lane : level.lanes)
                    lane.ready = lane.job;
            }
            level.jobSegment = ticks / level.ticksPerSegment - 1;
            // A response's job runs only when its output is read: the current one's from the
            // fade's start on, the fading one's before its end.
            const std::int64_t readFrom = level.immediate ? position : position + level.size;
            const std::int64_t readTo = readFrom + level.size;
            level.lanes[0].job = readTo > fadeStart ? current.get() : nullptr;
            level.lanes[1].job = readFrom < fadeEnd ? fading.get() : nullptr;
        }
        if (level.jobSegment >= 0 && phase < phases)
            runUnits (level, level.phaseStart[(std::size_t) phase], level.phaseStart[(std::size_t) phase + 1]);
        if (level.immediate)
        {
            level.readyHalf ^= 1;
            for (auto& lane : level.lanes)
                lane.ready = lane.job;
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* h = headInput.get() + (std::size_t) ch * 2u * (std::size_t) headSize;
        std::memcpy (h, h + headSize, (std::size_t) headSize * sizeof (float));
    }
}

//==============================================================================
void PartitionedConvolution::sumOutputs (float* out, int ch, int len, int lane, const Response* r) const noexcept
{
    std::fill (out, out + len, 0.0f);
    if (r == nullptr)
        return;
    for (const auto& level : levels)
        if (level.lanes[lane].ready == r)
            addTo (out, outputOf (level, lane, ch, level.readyHalf) + (position & (level.size - 1)), len);

    const int b = headSize;
    const float* h = r->head.data() + (std::size_t) std::min (ch, r->numChannels - 1) * (std::size_t) b;
    const float* x = headInput.get() + (std::size_t) ch * 2u * (std::size_t) b + (std::size_t) (b + (position & (b - 1)));
    addFiltered (out, x, h, b, len);
}

void PartitionedConvolution::process (float* const* channels, int numGiven, int numSamples) noexcept
{
    if (! prepared || numSamples <= 0)
        return;
    const int given = std::clamp (numGiven, 0, numChannels);
    const int b = headSize;

    for (int done = 0; done < numSamples;)
    {
        const int pos = (int) (position & (b - 1));
        const int len = std::min (numSamples - done, b - pos);
        const int ringPos = (int) (position & (historySize - 1));

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = ch < given ? channels[ch] + done : silence.get();
            std::memcpy (headInput.get() + (std::size_t) ch * 2u * (std::size_t) b + (std::size_t) (b + pos), in,
                         (std::size_t) len * sizeof (float));
            std::memcpy (history.get() + (std::size_t) ch * (std::size_t) historySize + (std::size_t) ringPos, in,
                         (std::size_t) len * sizeof (float));
        }

        const bool withFading = position < fadeEnd;
        const bool withCurrent = position + len > fadeStart;
        for (int ch = 0; ch < given; ++ch)
        {
            float* out = channels[ch] + done;
            if (! withFading || ! withCurrent)
            {
                sumOutputs (out, ch, len, withCurrent ? 0 : 1, withCurrent ? current.get() : fading.get());
                continue;
            }
            // The fade: the incoming response's weight rises by 1 / length per sample, from the
            // first sample at fadeStart to 1 at fadeEnd.
            float* incoming = fadeScratch.get();
            sumOutputs (out, ch, len, 1, fading.get());
            sumOutputs (incoming, ch, len, 0, current.get());
            const float step = 1.0f / (float) std::max (1, crossfadeLength);
            for (int i = 0; i < len; ++i)
            {
                const std::int64_t t = position + i;
                if (t >= fadeEnd)
                    out[i] = incoming[i];
                else if (t >= fadeStart)
                {
                    const float w = (float) (t - fadeStart + 1) * step;
                    out[i] = out[i] * (1.0f - w) + incoming[i] * w;
                }
            }
        }

        position += len;
        done += len;
        if ((position & (b - 1)) == 0)
            tick();
    }
}
} // namespace RuduzAvo
