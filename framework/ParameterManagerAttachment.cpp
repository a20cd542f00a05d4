/*
 * Passes one parameter's changes to a callback, directly on the message thread and otherwise
 * through the shared hand-off, with lastValue as the one slot between them.
 */
#include "ParameterManagerAttachment.h"

ParameterManagerAttachment::ParameterManagerAttachment (ondrix::ParameterManager& m, const juce::String& id,
                                                        std::function<void (float)> cb)
    : manager (m), paramId (id), callback (std::move (cb))
{
    // The hand-off comes first because a change can call raise() as soon as the listener is
    // registered; the destructor undoes the two in reverse.
    attachTo (*handOff, manager);
    manager.addParameterListener (paramId, this);
    lastValue.store (manager.getValue (paramId), std::memory_order_relaxed);
}

ParameterManagerAttachment::~ParameterManagerAttachment()
{
    manager.removeParameterListener (paramId, this);
    detach();
}

void ParameterManagerAttachment::parameterChanged (const juce::String&, float value)
{
    lastValue.store (value, std::memory_order_relaxed);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        clearPending();
        deliverPending();
        return;
    }

    raise();
}

void ParameterManagerAttachment::deliverPending()
{
    if (callback)
        callback (lastValue.load (std::memory_order_relaxed));
}
