#include "InOutMeter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Stands in for the effect chain: sets the levels the way the audio thread does.
class FakeChain : public MeterSource
{
public:
    void setInput (int channel, float level) { inputLevels[(size_t) channel].write (level); }
    void setOutput (int channel, float level) { outputLevels[(size_t) channel].write (level); }
};

// The release step at the meter's nominal 60 Hz: 1 - exp(-1 / (0.25 s x 60)).
const double releasePerStep = 1.0 - std::exp (-1.0 / 15.0);

double toDb (double level) { return 20.0 * std::log10 (level); }

class MeterFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        parent.setBounds (0, 0, 10, 200);
        parent.addAndMakeVisible (meter);
        meter.setBounds (0, 0, 3, 166); // a 161-pixel body under the clip dot
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            meter.timerCallback (InOutMeter::refreshTimer);
    }

    juce::Image paint()
    {
        return meter.createComponentSnapshot (meter.getLocalBounds());
    }

    FakeChain chain;
    juce::Component parent;
    InOutMeter meter { chain, 0, InOutMeter::input };
};

TEST_F (MeterFixture, BarHeightFollowsThePeakLevelInDecibels)
{
    struct Case
    {
        float level;
        double proportion; // of the body: (dB + 60) / 60, limited to 0..1
    };
    const Case cases[] = {
        { 0.0f, 0.0 },
        { 0.0005f, 0.0 },                             // below -60 dB
        { 0.001f, 0.0 },                              // -60 dB
        { 0.01f, 20.0 / 60.0 },                       // -40 dB
        { 0.5f, (toDb (0.5) + 60.0) / 60.0 },         // about 90 %
        { 1.0f, 1.0 },
        { 4.0f, 1.0 },
    };

    for (const auto& c : cases)
    {
        InOutMeter fresh (chain, 0, InOutMeter::input);
        fresh.setBounds (0, 0, 3, 166);
        chain.setInput (0, c.level);
        fresh.timerCallback (InOutMeter::refreshTimer);

        const auto body = fresh.getBodyBounds();
        const auto bar = fresh.getBarBounds();
        ASSERT_EQ (body, juce::Rectangle<float> (0.0f, 5.0f, 3.0f, 161.0f));
        // The bar is inset by one pixel on every side.
        const auto shown = juce::jmax (0.0, (double) (bar.getHeight() + 2.0f) / body.getHeight());
        EXPECT_NEAR (c.proportion <= 0.0 ? bar.getHeight() : shown, c.proportion, 1e-4) << "level " << c.level;
        EXPECT_FLOAT_EQ (bar.getWidth(), 1.0f);
        if (c.proportion > 0.0)
            EXPECT_FLOAT_EQ (bar.getBottom(), body.getBottom() - 1.0f);
    }
}

TEST_F (MeterFixture, ReadsItsOwnChannelAndSide)
{
    chain.setInput (0, 0.1f);
    chain.setInput (1, 0.2f);
    chain.setOutput (0, 0.3f);
    chain.setOutput (1, 0.4f);

    struct Case
    {
        int channel;
        InOutMeter::Type type;
        float expected;
    };
    const Case cases[] = {
        { 0, InOutMeter::input, 0.1f },  { 1, InOutMeter::input, 0.2f },  { 0, InOutMeter::output, 0.3f },
        { 1, InOutMeter::output, 0.4f }, { 1, (InOutMeter::Type) 7, 0.4f }, { 2, InOutMeter::input, 0.0f },
    };

    for (const auto& c : cases)
    {
        InOutMeter m (chain, c.channel, c.type);
        m.timerCallback (InOutMeter::refreshTimer);
        EXPECT_FLOAT_EQ (m.getSmoothedLevel(), c.expected) << "channel " << c.channel << " type " << (int) c.type;
    }
}

TEST_F (MeterFixture, RisesAtOnceAndFallsWithTheReleaseTime)
{
    chain.setInput (0, 0.25f);
    ticks (1);
    EXPECT_FLOAT_EQ (meter.getSmoothedLevel(), 0.25f);

    chain.setInput (0, 1.0f);
    ticks (1);
    chain.setInput (0, 0.0f);
    for (const auto n : { 1, 15, 30, 60 })
    {
        SCOPED_TRACE (n);
        if (n == 1)
            ticks (1);
        else
            ticks (n - (n == 15 ? 1 : n / 2));

        const auto expected = std::pow (1.0 - releasePerStep, n); // exp (-n / 15)
        EXPECT_NEAR (meter.getSmoothedLevel(), expected, 1e-5);
        EXPECT_NEAR (meter.getShownDb(), toDb (expected), 1e-3);
    }
}

TEST_F (MeterFixture, PaintingDoesNotAdvanceTheMeter)
{
    chain.setInput (0, 1.0f);
    ticks (1);
    chain.setInput (0, 0.0f);

    for (int i = 0; i < 20; ++i)
        paint();
    EXPECT_FLOAT_EQ (meter.getSmoothedLevel(), 1.0f);
    EXPECT_FLOAT_EQ (meter.getShownDb(), 0.0f);

    ticks (1);
    EXPECT_NEAR (meter.getSmoothedLevel(), 1.0 - releasePerStep, 1e-6);
}

TEST_F (MeterFixture, ClipDotHoldsWhileTheSmoothedLevelReachesFullScale)
{
    chain.setInput (0, 0.99f);
    ticks (1);
    EXPECT_FALSE (meter.isClipLit());
    EXPECT_FALSE (meter.isTimerRunning (InOutMeter::clipHoldTimer));

    // An overshoot to 2.0 stays at or above 1.0 for floor(15 ln 2) = 10 release steps.
    chain.setInput (0, 2.0f);
    ticks (1);
    chain.setInput (0, 0.0f);
    for (int step = 1; step <= 12; ++step)
    {
        meter.stopTimer (InOutMeter::clipHoldTimer);
        ticks (1);
        EXPECT_EQ (meter.isTimerRunning (InOutMeter::clipHoldTimer), step <= 10) << "step " << step;
    }

    // The hold restarted on the last step that saw full scale; its expiry turns the dot off.
    meter.startTimer (InOutMeter::clipHoldTimer, InOutMeter::clipHoldMs);
    EXPECT_TRUE (meter.isClipLit());
    meter.timerCallback (InOutMeter::clipHoldTimer);
    EXPECT_FALSE (meter.isClipLit());
    EXPECT_FALSE (meter.isTimerRunning (InOutMeter::clipHoldTimer));
}

TEST_F (MeterFixture, ClipDotIsDrawnAboveTheBody)
{
    chain.setInput (0, 1.0f);
    ticks (1);
    const auto lit = paint();
    EXPECT_EQ (lit.getPixelAt (1, 1), juce::Colour (0xFFEB3737));

    meter.timerCallback (InOutMeter::clipHoldTimer);
    const auto unlit = paint();
    EXPECT_EQ (unlit.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (unlit.getPixelAt (1, 100), juce::Colours::white); // full bar
}

TEST_F (MeterFixture, DisabledMeterFreezesItsBarButKeepsFollowing)
{
    chain.setInput (0, 0.5f);
    ticks (1);
    const auto frozenDb = meter.getShownDb();
    const auto frozenBar = meter.getBarBounds();

    parent.setEnabled (false);
    chain.setInput (0, 1.0f);
    ticks (3);
    EXPECT_FLOAT_EQ (meter.getShownDb(), frozenDb);
    EXPECT_EQ (meter.getBarBounds(), frozenBar);
    EXPECT_FLOAT_EQ (meter.getSmoothedLevel(), 1.0f);
    EXPECT_TRUE (meter.isClipLit());

    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (meter.getShownDb(), 0.0f);
}

// Stands in for the meter's image cache: JUCE hands it every repaint request of the meter.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}

    bool count()
    {
        ++requests;
        return true;
    }

    int requests = 0;
};

TEST_F (MeterFixture, RepaintsOnlyWhatChanged)
{
    auto* counter = new RepaintCounter();
    meter.setCachedComponentImage (counter); // the meter owns it
    // Ticks until the meter asks for no more repaints; fails after the given number.
    const auto ticksUntilIdle = [&] (int limit)
    {
        for (int n = 0; n < limit; ++n)
        {
            const auto before = counter->requests;
            ticks (1);
            if (counter->requests == before)
                return n;
        }
        return limit;
    };
    const auto requestsOver = [&] (int n)
    {
        const auto before = counter->requests;
        ticks (n);
        return counter->requests - before;
    };

    struct Phase
    {
        const char* what;
        std::function<void()> set;
        int maxBusyTicks; // ticks that may still repaint before the meter is idle
    };
    const Phase phases[] = {
        { "silence", [&] { chain.setInput (0, 0.0f); }, 1 },
        { "a steady level", [&] { chain.setInput (0, 0.5f); }, 1 },
        // Falling 54 dB at about 35 dB/s, then resting at the bottom of the scale.
        { "a decay to silence", [&] { chain.setInput (0, 0.0f); }, 130 },
        { "frozen while disabled", [&] { parent.setEnabled (false); chain.setInput (0, 0.3f); }, 1 },
        { "enabled again", [&] { parent.setEnabled (true); }, 1 },
        { "the other channel moving", [&] { chain.setInput (1, 0.9f); }, 0 },
    };
    for (const auto& phase : phases)
    {
        SCOPED_TRACE (phase.what);
        phase.set();
        EXPECT_LE (ticksUntilIdle (phase.maxBusyTicks + 1), phase.maxBusyTicks);
        EXPECT_EQ (requestsOver (120), 0); // two seconds of nothing new
    }

    // The clip dot: lit by full scale, off when its hold expires; each one repaint.
    chain.setInput (0, 0.3f);
    ticks (1);
    chain.setInput (0, 1.0f);
    EXPECT_EQ (requestsOver (1), 1);
    EXPECT_EQ (requestsOver (30), 0);
    const auto before = counter->requests;
    meter.timerCallback (InOutMeter::clipHoldTimer);
    EXPECT_EQ (counter->requests - before, 1);
}

TEST_F (MeterFixture, ItsTimerBringsTheLevelWithoutHelp)
{
    chain.setInput (0, 0.5f);
    EXPECT_TRUE (meter.isTimerRunning (InOutMeter::refreshTimer));
    EXPECT_EQ (meter.getTimerInterval (InOutMeter::refreshTimer), InOutMeter::refreshIntervalMs);
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return meter.getSmoothedLevel() == 0.5f; }, 2000));
}
// With nothing moving the meter ticks at the slow rate; a processed block, a new level, a falling
// bar or a lit clip dot each bring back the 16 ms tick until it settles again.
TEST_F (MeterFixture, TicksSlowlyOnlyWhileNothingMoves)
{
    std::uint32_t blocks = 0;
    meter.setBlockCounter ([&blocks] { return blocks; });
    const auto interval = [this] { return meter.getTimerInterval (InOutMeter::refreshTimer); };

    ticks (2);
    EXPECT_EQ (interval(), InOutMeter::idleRefreshIntervalMs);

    ++blocks; // audio runs, in silence
    ticks (1);
    EXPECT_EQ (interval(), InOutMeter::refreshIntervalMs);
    ticks (1);
    EXPECT_EQ (interval(), InOutMeter::idleRefreshIntervalMs);

    chain.setInput (0, 0.5f);
    ticks (1);
    EXPECT_EQ (interval(), InOutMeter::refreshIntervalMs);
    EXPECT_FLOAT_EQ (meter.getSmoothedLevel(), 0.5f);
    ticks (1); // a steady level: nothing to draw
    EXPECT_EQ (interval(), InOutMeter::idleRefreshIntervalMs);

    chain.setInput (0, 0.0f);
    int falling = 0;
    for (; falling < 600 && (falling < 2 || interval() == InOutMeter::refreshIntervalMs); ++falling)
        ticks (1);
    EXPECT_GT (falling, 30); // the release runs at the frame rate
    EXPECT_LT (falling, 600);
    EXPECT_EQ (meter.getBarBounds().getHeight(), 0.0f);

    chain.setInput (0, 1.0f);
    ticks (1);
    chain.setInput (0, 0.0f);
    EXPECT_TRUE (meter.isClipLit());
    for (int i = 0; i < 200; ++i) // more than the release: the clip hold keeps the frame rate
        ticks (1);
    EXPECT_EQ (interval(), InOutMeter::refreshIntervalMs);
    meter.timerCallback (InOutMeter::clipHoldTimer);
    ticks (2);
    EXPECT_FALSE (meter.isClipLit());
    EXPECT_EQ (interval(), InOutMeter::idleRefreshIntervalMs);
}
} // namespace
