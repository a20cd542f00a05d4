#include "PresetChangeRelay.h"

#include <optional>

PresetChangeRelay::PresetChangeRelay (Handler handler) : shared (std::make_shared<Shared>())
{
    shared->handler = std::move (handler);
}

PresetChangeRelay::~PresetChangeRelay()
{
    const juce::ScopedLock lock (shared->lock);
    shared->alive = false;
    shared->pending.clear();
}

void PresetChangeRelay::deliver (const Preset& preset)
{
    bool handleNow = false;
    {
        const juce::ScopedLock lock (shared->lock);
        handleNow = shared->pending.empty() && juce::MessageManager::existsAndIsCurrentThread();
        if (! handleNow)
            shared->pending.push_back (preset);
    }

    if (handleNow)
    {
        // The owner is destroyed on this thread, so it is alive while the handler runs.
        shared->handler (preset);
        return;
    }

    // Each posted call handles the oldest pending notification.
    juce::MessageManager::callAsync ([s = shared] { handleNext (*s); });
}

void PresetChangeRelay::handleNext (Shared& s)
{
    std::optional<Preset> next;
    {
        const juce::ScopedLock lock (s.lock);
        if (! s.alive || s.pending.empty())
            return;
        next.emplace (s.pending.front());
        s.pending.pop_front();
    }

    s.handler (*next);
}
