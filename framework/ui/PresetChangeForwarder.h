#pragma once

#include "../PresetManager.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace ondrix
{
/** Hands a component's preset-change notifications to the message thread, in the order they
    were sent. On the message thread with nothing waiting, the handler runs at once; otherwise
    the preset is queued and one posted call handles everything queued so far. Posting never
    blocks on the message thread; calls that arrive after the forwarder is gone do nothing. */
class PresetChangeForwarder
{
public:
    using Preset = PresetManager::Preset;

    explicit PresetChangeForwarder (std::function<void (const Preset&)> handler);
    ~PresetChangeForwarder();

    /** Any thread. */
    void forward (const Preset& preset);

private:
    struct Queue
    {
        juce::CriticalSection lock;
        std::vector<Preset> waiting;
        bool posted = false;
        std::function<void (const Preset&)> handler; // cleared when the forwarder goes
    };

    static void drain (const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> queue;

    JUCE_DECLARE_NON_COPYABLE (PresetChangeForwarder)
};
} // namespace ondrix
