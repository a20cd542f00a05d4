#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace testing_support
{
// The scratch folder that the test process uses as HOME (fresh for every process).
juce::File scratchHome();

// Runs the message loop for the given time, delivering posted messages and timers.
void pumpMessages (int milliseconds);

// Runs the message loop until the predicate holds or the time runs out; returns the predicate.
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds);

// Runs the message loop until every message posted before the call has been delivered, and the
// messages those post in turn, a few hops deep (a marker posted now arrives after them, and
// re-posts itself); false if that takes longer than the timeout. A check that nothing happened
// comes after this, never after a fixed wait, which a slow machine outlasts.
bool deliverPostedMessages (int timeoutMilliseconds = 5000);

// A sine of the given frequency and peak level in dBFS.
std::vector<float> sine (double sampleRate, double frequency, double peakDb, int numSamples);

// Magnitude in dBFS (peak) of one frequency in a signal, measured by correlation with a
// Hann-windowed complex exponential; exact for a sine of whole periods.
double magnitudeDb (const float* data, int numSamples, double sampleRate, double frequency);

// Runs body with the process's file-size limit lowered to the given number of bytes and
// SIGXFSZ ignored, so writes past the limit come back short (as on a full disk) instead of
// killing the process; false when the limit could not be set (body does not run then).
bool withFileSizeLimit (unsigned long maxBytes, const std::function<void()>& body);

double gainToDb (double gain);
double peakDb (const float* data, int numSamples);
double rmsDb (const float* data, int numSamples);
} // namespace testing_support
