#include "ParameterManagerAttachment.h"

ParameterManagerAttachment::ParameterManagerAttachment (ondrix::ParameterManager& m, const juce::String& id,
                                                        std::function<void (float)> cb)
    : manager (m), paramId (id), callback (std::move (cb))
{
    manager.addParameterListener (paramId, this);
    lastValue.store (manager.getValue (paramId), std::memory_order_relaxed);
    startTimer (pollIntervalMs);
}

ParameterManagerAttachment::~ParameterManagerAttachment()
{
    manager.removeParameterListener (paramId, this);
    stopTimer();
    cancelPendingUpdate();
}

void ParameterManagerAttachment::parameterChanged (const juce::String&, float value)
{
    lastValue.store (value, std::memory_order_relaxed);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        pending.store (false, std::memory_order_relaxed);
        cancelPendingUpdate();
        handleAsyncUpdate();
        return;
    }

    pending.store (true, std::memory_order_release);
}

void ParameterManagerAttachment::timerCallback()
{
    if (pending.exchange (false, std::memory_order_acquire))
        handleAsyncUpdate();
}

void ParameterManagerAttachment::handleAsyncUpdate()
{
    if (callback)
        callback (lastValue.load (std::memory_order_relaxed));
}
