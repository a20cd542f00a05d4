/*
 * Shows one channel's level as a vertical bar with a clip light above it. The refresh timer drives
 * advance(), which reads the source, smooths the value and converts it to decibels;
 * repaintIfChanged() then asks for a paint only if the picture differs. A second timer puts the
 * clip light out.
 */
#include "InOutMeter.h"

#include <cmath>

InOutMeter::InOutMeter (const MeterSource& s, int ch, Type t) : source (s), channel (ch), type (t)
{
    startTimer (refreshTimer, refreshIntervalMs);
    range = juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f, 1.0f);

    smoother.init ({ stepRateHz, 1, 1 });
    smoother.setAttackTime (0.0f);
    smoother.setReleaseTime (releaseMs);
}

InOutMeter::~InOutMeter()
{
    stopTimer (refreshTimer);
    stopTimer (clipHoldTimer);
}

void InOutMeter::resized()
{
    bodyBounds = { 0.0f, (float) clipDotHeight, (float) getWidth(), (float) juce::jmax (getHeight() - clipDotHeight, 0) };
}

float InOutMeter::readLevel() const
{
    float level = 0.0f;
    if (type == input)
        source.getInputLevelLinear (level, channel);
    else
        source.getOutputLevelLinear (level, channel);
    return level;
}

void InOutMeter::advance()
{
    const auto s = smoother.process (readLevel(), 0);
    // Zero has no finite logarithm, so silence takes the floor; a level of 0.5 gives about -6 dB.
    currentDb = s > 0.0f ? juce::jmax (20.0f * std::log10 (s), floorDb) : floorDb;

    if (s >= 1.0f)
    {
        clipLit = true;
        // Starting a running timer restarts it, so the light stays on for clipHoldMs after the
        // last reading at or above full scale.
        startTimer (clipHoldTimer, clipHoldMs);
    }

    // currentDb keeps moving while disabled, and enablementChanged() copies it over so the bar
    // catches up at once.
    if (isEnabled())
        shownDb = currentDb;
}

void InOutMeter::timerCallback (int timerId)
{
    if (timerId == refreshTimer)
    {
        advance();
    }
    else if (timerId == clipHoldTimer)
    {
        clipLit = false;
        stopTimer (clipHoldTimer);
    }
    repaintIfChanged();
}

void InOutMeter::enablementChanged()
{
    if (isEnabled())
        shownDb = currentDb;
    repaintIfChanged();
}

// An idle meter (silence, a steady level, or frozen while disabled) costs no painting.
void InOutMeter::repaintIfChanged()
{
    const auto bar = getBarBounds();
    if (bar == requestedBar && clipLit == requestedClipLit)
        return;

    requestedBar = bar;
    requestedClipLit = clipLit;
    repaint();
}

juce::Rectangle<float> InOutMeter::getBarBounds() const
{
    const auto value = juce::jlimit (range.start, range.end, shownDb);
    // A level of -30 dB gives t = 0.5, so the bar's top sits halfway down the body.
    const auto t = juce::jlimit (0.0f, 1.0f, (value - range.start) / (range.end - range.start));
    const auto top = bodyBounds.getY() + (1.0f - t) * bodyBounds.getHeight();

    // At the bottom of the range the one-pixel inset would make the height -2, hence the clamp to
    // zero.
    return { bodyBounds.getX() + 1.0f, top + 1.0f, juce::jmax (bodyBounds.getWidth() - 2.0f, 0.0f),
             juce::jmax (bodyBounds.getBottom() - top - 2.0f, 0.0f) };
}

void InOutMeter::paint (juce::Graphics& g)
{
    const auto corner = bodyBounds.getWidth() / 2.0f;

    g.setColour (juce::Colour (0xFF4B4B4B));
    g.fillRoundedRectangle (bodyBounds, corner);

    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (getBarBounds(), corner);

    if (clipLit)
    {
        g.setColour (juce::Colour (0xFFEB3737));
        g.fillEllipse (0.0f, 0.0f, (float) getWidth(), 3.0f);
    }
}
