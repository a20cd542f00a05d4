#pragma once

#include "ExponentialRateSmoother.h"
#include "MeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One thin vertical peak meter on a -60..0 dB scale with a clip dot above it. Every 16 ms it
    reads its level from the chain's MeterSource, advances its decay and clip hold, and repaints
    when what it shows has changed; painting only draws that state. While disabled the bar
    freezes, but the level keeps being followed. */
class InOutMeter : public juce::Component, public juce::MultiTimer
{
public:
    enum Type : int
    {
        input = 0,
        output = 1 // any value but 0 reads the output
    };

    enum TimerIds : int
    {
        refreshTimer = 0,
        clipHoldTimer = 1
    };

    static constexpr int refreshIntervalMs = 16;
    static constexpr int clipHoldMs = 1000;
    static constexpr double stepRateHz = 60.0;
    static constexpr float releaseMs = 250.0f;
    static constexpr float floorDb = -100.0f;
    static constexpr int clipDotHeight = 5;

    InOutMeter (const MeterSource& source, int channel, Type type);
    ~InOutMeter() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void enablementChanged() override;

    /** Reads the level and advances the smoothing and the clip hold by one step. */
    void advance();

    float getSmoothedLevel() const { return smoother.getValue (0); }
    float getShownDb() const { return shownDb; }
    bool isClipLit() const { return clipLit; }
    juce::Rectangle<float> getBodyBounds() const { return bodyBounds; }
    /** The white bar for the shown level, inside the body. */
    juce::Rectangle<float> getBarBounds() const;

private:
    float readLevel() const;
    /** Asks for a repaint only when the bar or the clip dot differs from what was last asked for. */
    void repaintIfChanged();

    const MeterSource& source;
    juce::Rectangle<float> bodyBounds;
    juce::NormalisableRange<float> range;
    int channel;
    Type type;
    ExponentialRateSmoother smoother;
    float currentDb = floorDb;
    float shownDb = 0.0f;
    bool clipLit = false;
    juce::Rectangle<float> requestedBar { -1.0f, -1.0f, 0.0f, 0.0f };
    bool requestedClipLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InOutMeter)
};
