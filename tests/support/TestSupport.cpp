/*
 * Helpers for audio tests that drive the JUCE message loop, generate and measure signals in dB,
 * and run code under a lowered file-size limit. The waiting functions build on one another:
 * deliverPostedMessages posts a marker and waits in pumpUntil, which runs the loop in short slices
 * through pumpMessages. The level meters end in gainToDb, so they share its floor for silence.
 */
#include "TestSupport.h"

#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>

#if ! JUCE_WINDOWS
 #include <sys/resource.h>
#endif

namespace testing_support
{
juce::File scratchHome()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! predicate())
    {
        // The last check catches a condition that came true after the loop tested it, so success
        // right at the deadline is still reported.
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();
        pumpMessages (5);
    }
    return true;
}

namespace
{
// Posts a marker that re-posts itself until the last hop, which raises the flag: each hop goes to
// the back of the queue, behind whatever the messages before it posted.
void postMarker (int hopsLeft, std::shared_ptr<std::atomic<bool>> arrived)
{
    juce::MessageManager::callAsync ([hopsLeft, arrived]
    {
        if (hopsLeft > 1)
            postMarker (hopsLeft - 1, arrived);
        else
            arrived->store (true);
    });
}
} // namespace

bool deliverPostedMessages (int timeoutMilliseconds)
{
    // Shared ownership keeps the flag alive for a marker that is delivered after this function has
    // timed out and returned.
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    // With 4 hops the callbacks run with hopsLeft 4, 3, 2 and 1, and the last one raises the flag.
    postMarker (4, arrived);
    return pumpUntil ([arrived] { return arrived->load(); }, timeoutMilliseconds);
}

std::vector<float> sine (double sampleRate, double frequency, double peakDb, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);
    const double amp = std::pow (10.0, peakDb / 20.0);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = (float) (amp * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return out;
}

double magnitudeDb (const float* data, int numSamples, double sampleRate, double frequency)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        // The divisor makes the window reach zero on both the first and last sample, so at least
        // two samples are needed.
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (numSamples - 1));
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate;
        re += w * data[i] * std::cos (phase);
        im -= w * data[i] * std::sin (phase);
        windowSum += w;
    }
    // A sine of amplitude A correlates to about A/2 times windowSum, hence the factor 2: amplitude
    // 0.5 reads about -6.02 dB.
    return gainToDb (2.0 * std::sqrt (re * re + im * im) / windowSum);
}

double gainToDb (double gain)
{
    // Zero gain has no finite logarithm, so silence reads as -300 dB.
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -300.0;
}

double peakDb (const float* data, int numSamples)
{
    double peak = 0.0;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, (double) std::abs (data[i]));
    return gainToDb (peak);
}

double rmsDb (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    // For an empty buffer the divisor becomes 1, giving gain 0 and thus -300 dB rather than NaN.
    return gainToDb (std::sqrt (sum / std::max (1, numSamples)));
}

bool withFileSizeLimit (unsigned long maxBytes, const std::function<void()>& body)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (maxBytes, body);
    return false;
   #else
    rlimit previous {};
    if (::getrlimit (RLIMIT_FSIZE, &previous) != 0)
        return false;

    rlimit limited = previous;
    // Only the soft limit drops; the hard limit stays, so the process may raise it back
    // afterwards.
    limited.rlim_cur = (rlim_t) maxBytes;
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    if (::setrlimit (RLIMIT_FSIZE, &limited) != 0)
    {
        std::signal (SIGXFSZ, previousHandler);
        return false;
    }

    body();
    ::setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);
    return true;
   #endif
}
} // namespace testing_support
