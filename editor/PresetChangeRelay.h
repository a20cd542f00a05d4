#pragma once

#include "PresetManager.h"

#include <deque>
#include <functional>
#include <memory>

/** Brings preset-change notifications to the message thread for one component. A notification
    on the message thread is handled at once unless earlier ones are still on their way, so they
    are always handled in the order they were sent. Posting never waits for the message thread,
    so it is safe inside the preset library's listener call; once the relay is destroyed, calls
    still in the message queue are dropped. */
class PresetChangeRelay
{
public:
    using Preset = ondrix::PresetManager::Preset;
    using Handler = std::function<void (const Preset&)>;

    explicit PresetChangeRelay (Handler handler);
    ~PresetChangeRelay();

    /** Any thread. */
    void deliver (const Preset& preset);

private:
    struct Shared
    {
        juce::CriticalSection lock;
        std::deque<Preset> pending;
        Handler handler;
        bool alive = true;
    };

    static void handleNext (Shared& shared);

    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE (PresetChangeRelay)
};
