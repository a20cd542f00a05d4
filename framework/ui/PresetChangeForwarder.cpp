/*
 * Keeps its state in a queue shared with the posted call, so that call can run after the forwarder
 * is destroyed. The lock guards the queue, but the handler runs outside it and may itself forward
 * a preset.
 */
#include "PresetChangeForwarder.h"

namespace ondrix
{
PresetChangeForwarder::PresetChangeForwarder (std::function<void (const Preset&)> handler) : queue (std::make_shared<Queue>())
{
    queue->handler = std::move (handler);
}

PresetChangeForwarder::~PresetChangeForwarder()
{
    const juce::ScopedLock sl (queue->lock);
    queue->handler = nullptr;
    queue->waiting.clear();
}

void PresetChangeForwarder::forward (const Preset& preset)
{
    {
        const juce::ScopedLock sl (queue->lock);
        // An empty queue is required even on the message thread, or this preset would overtake
        // earlier ones still waiting.
        const bool runNow = queue->waiting.empty() && juce::MessageManager::existsAndIsCurrentThread();
        if (! runNow)
        {
            queue->waiting.push_back (preset);
            if (std::exchange (queue->posted, true))
                return; // the call already posted will take this one too

            // The call captures the shared queue and not this object, which may be gone by then.
            juce::MessageManager::callAsync ([q = queue] { drain (q); });
            return;
        }
    }

    // The owner lives on this thread, so the handler is still there.
    queue->handler (preset);
}

void PresetChangeForwarder::drain (const std::shared_ptr<Queue>& q)
{
    for (;;)
    {
        Preset next;
        std::function<void (const Preset&)> handler;
        {
            const juce::ScopedLock sl (q->lock);
            if (q->waiting.empty() || q->handler == nullptr)
            {
                q->posted = false;
                return;
            }
            next = q->waiting.front();
            q->waiting.erase (q->waiting.begin());
            handler = q->handler;
        }
        handler (next);
    }
}
} // namespace ondrix
