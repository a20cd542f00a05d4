#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace RuduzAvo::ReverbAlgo
{
// Whole samples and fraction of a delay at the rate, held to a memory of the given length
// (negative or NaN delays read at zero).
inline int wholeAndFraction (double delayMs, double rate, int size, double& frac) noexcept
{
    double d = delayMs * 0.001 * rate;
    const double longest = (double) std::max (0, size - 1);
    if (! (d > 0.0))
        d = 0.0;
    else if (d > longest)
        d = longest;
    const int di = (int) d;
    frac = d - di;
    return di;
}

// While part of a ring predates the last clear: of the two samples read at r, those further
// back than the fresh ones written since are silence.
inline void silenceStale (int writeIndex, int r, int size, int fresh, double& s0, double& s1) noexcept
{
    if (fresh < size)
    {
        int age = writeIndex - r;
        if (age < 0)
            age += size;
        if (age > fresh)
            s0 = 0.0;
        if (age + 1 > fresh)
            s1 = 0.0;
    }
}

// Calls fn (k, length, s0, s1, write) for the stretches of n samples in which neither the read
// position r nor the write position w wraps: s0 and s1 point at the samples at and before r,
// write at w. r and w are left after the n samples. At r = 0 the sample before r is the ring's
// last, so that one sample goes by itself.
template <typename Fn>
inline void forWrapFreeStretches (double* buf, int size, int& r, int& w, int n, Fn&& fn) noexcept
{
    for (int k = 0; k < n;)
    {
        const int length = r == 0 ? 1 : std::min (n - k, std::min (size - r, size - w));
        const double* const s0 = buf + r;
        fn (k, length, s0, r > 0 ? s0 - 1 : buf + size - 1, buf + w);
        k += length;
        r += length;
        w += length;
        if (r == size)
            r = 0;
        if (w == size)
            w = 0;
    }
}

// Delay memory shared by every comb, all-pass and modulated delay: a ring of doubles read at a
// fractional distance behind the write position, with linear interpolation. Clearing costs
// nothing up front: samples written before the last clear read as silence.
class FractionalDelay
{
public:
    std::vector<double> buffer;
    int size = 0;
    int writeIndex = 0;
    int readIndex = 0;
    double sampleRate = 44100.0;
    double delayMs = 0.0;
    double frac = 0.0;
    int fresh = 0; // samples written since the last clear, up to size

    // Longest delay the memory must hold; sets the buffer length at the next allocation.
    double capacityMs = 1000.0;

    explicit FractionalDelay (double capacity = 1000.0) : capacityMs (capacity) {}

    // Sizes and zeroes the memory for the rate; indices restart at 0, the read position
    // follows the present delay.
    void allocate (double rate)
    {
        sampleRate = rate;
        // Two samples of slack: a delay of exactly capacityMs still interpolates inside the ring.
        size = std::max (2, (int) (rate * capacityMs * 0.001) + 2);
        buffer.assign ((size_t) size, 0.0);
        fresh = size;
        writeIndex = 0;
        readIndex = readPosition();
    }

    void clearMemory() noexcept { fresh = 0; }

    // Read position for the present delay; also updates frac. Delays beyond the memory are
    // held at its end, negative ones at zero.
    int readPosition() noexcept { return positionFor (delayMs, writeIndex, frac); }

    // Read position and fractional part for a delay with the write position at w.
    int positionFor (double ms, int w, double& fraction) const noexcept
    {
        const int di = wholeAndFraction (ms, sampleRate, size, fraction);
        int r = w - di;
        if (r < 0)
            r += size;
        return r;
    }

    void setDelayMs (double ms) noexcept
    {
        delayMs = ms;
        readIndex = readPosition();
    }

    // Linear interpolation between the sample di back (the current input at zero delay) and
    // the one before it.
    double read (int r, double currentInput) const noexcept
    {
        const int prev = r > 0 ? r : size;
        double s0 = (r == writeIndex) ? currentInput : buffer[(size_t) r];
        double s1 = buffer[(size_t) (prev - 1)];
        silenceStale (writeIndex, r, size, fresh, s0, s1);
        return (1.0 - frac) * s0 + frac * s1;
    }

    void write (double x) noexcept
    {
        buffer[(size_t) writeIndex] = x;
        if (fresh < size)
            ++fresh;
    }

    void advance() noexcept
    {
        readIndex = readIndex + 1 < size ? readIndex + 1 : 0;
        stepWrite();
    }

    void stepWrite() noexcept { writeIndex = writeIndex + 1 < size ? writeIndex + 1 : 0; }

    // One step of a plain delay with its stored read position.
    double processPlain (double x) noexcept
    {
        const double y = read (readIndex, x);
        write (x);
        advance();
        return y;
    }

    // Integer part of the present delay of a plain delay: how many samples its stored read
    // position lies behind the write position.
    int samplesBehind() const noexcept
    {
        const int behind = writeIndex - readIndex;
        return behind < 0 ? behind + size : behind;
    }

    // The outputs processPlain() will give over the next n samples, for a delay of at least n
    // samples (so none of them is one of those n inputs), handed to sink (k, value) in turn:
    // the read half of n steps. Before sample k, when moved (non-null) has moved[k], the delay
    // becomes baseMs * scale[k]. Follow with writeAhead() for the same samples.
    template <typename Sink>
    void readAhead (int n, const bool* moved, const double* scale, double baseMs, Sink&& sink) noexcept
    {
        if (fresh >= size)
        {
            if (moved == nullptr)
                readAheadFresh<false> (n, moved, scale, baseMs, sink);
            else
                readAheadFresh<true> (n, moved, scale, baseMs, sink);
            return;
        }

        // Step by step with the writes counted but not made yet.
        const int startWrite = writeIndex;
        const int startFresh = fresh;
        for (int k = 0; k < n; ++k)
        {
            if (moved != nullptr && moved[k])
                setDelayMs (baseMs * scale[k]);
            sink (k, read (readIndex, 0.0));
            if (fresh < size)
                ++fresh;
            advance();
        }
        writeIndex = startWrite;
        fresh = startFresh;
    }

    // readAhead() on locals when every sample of the ring was written since the last clear.
    template <bool gliding, typename Sink>
    void readAheadFresh (int n, const bool* moved, const double* scale, double baseMs, Sink& sink) noexcept
    {
        const double* const buf = buffer.data();
        const int sz = size;
        int r = readIndex;
        int w = writeIndex;
        double f = frac;
        double near = 1.0 - f;
        double ms = delayMs;
        for (int k = 0; k < n; ++k)
        {
            if (gliding && moved[k])
            {
                ms = baseMs * scale[k];
                r = positionFor (ms, w, f);
                near = 1.0 - f;
            }
            const int older = (r > 0 ? r : sz) - 1;
            sink (k, near * buf[r] + f * buf[older]);
            r = r + 1 < sz ? r + 1 : 0;
            if (gliding)
                w = w + 1 < sz ? w + 1 : 0;
        }
        readIndex = r;
        frac = f;
        delayMs = ms;
    }

    // The write half of the n steps whose reads readAhead() made.
    void writeAhead (const double* in, int n) noexcept
    {
        if (fresh >= size)
        {
            // Nothing left to count since the last clear: plain copies up to the ring's end.
            for (int k = 0; k < n;)
            {
                const int m = std::min (n - k, size - writeIndex);
                std::copy (in + k, in + k + m, buffer.begin() + writeIndex);
                k += m;
                writeIndex += m;
                if (writeIndex == size)
                    writeIndex = 0;
            }
            return;
        }
        for (int k = 0; k < n; ++k)
        {
            write (in[k]);
            stepWrite();
        }
    }

    // One step of a delay whose length moves every sample: the read position is derived anew.
    double processMoving (double x) noexcept
    {
        const int r = readPosition();
        const double y = read (r, x);
        write (x);
        readIndex = r + 1 < size ? r + 1 : 0;
        stepWrite();
        return y;
    }
};
} // namespace RuduzAvo::ReverbAlgo
