#pragma once

#include "RegistryFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Records what a host sees of one processor: gestures and value changes, in order.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ "change", index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ "begin", index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ "end", index }); }

    int count (const juce::String& kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // The event kinds with runs of "change" collapsed, e.g. "begin change end".
    juce::String sequence() const
    {
        juce::StringArray kinds;
        for (const auto& e : events)
            if (kinds.isEmpty() || e.kind != "change" || kinds[kinds.size() - 1] != "change")
                kinds.add (e.kind);
        return kinds.joinIntoString (" ");
    }

    void clear() { events.clear(); }

    struct Event
    {
        juce::String kind;
        int index;
    };
    std::vector<Event> events;

private:
    juce::AudioProcessor& processor;
};

// A mouse event on a component, as JUCE would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                                 juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             mods.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, clicks, position != downPosition);
}

// Presses at `from`, drags through `to` in the given number of steps and releases.
inline void dragComponent (juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                           juce::ModifierKeys mods = {}, int steps = 4)
{
    component.mouseDown (mouseAt (component, from, from, mods));
    for (int i = 1; i <= steps; ++i)
        component.mouseDrag (mouseAt (component, from + (to - from) * ((float) i / (float) steps), from, mods));
    component.mouseUp (mouseAt (component, to, from, mods));
}
