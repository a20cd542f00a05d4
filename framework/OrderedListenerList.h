#pragma once

#include <juce_core/juce_core.h>

namespace ondrix
{
/** A listener list that calls its listeners in the order they were added, guarded by a
    recursive lock that adding, removing and calling all take. A listener may add or remove
    listeners (itself included) from inside a call, on the calling thread: a removed listener is
    skipped by every call in progress and no listener is called twice. Calling allocates nothing.
*/
template <typename ListenerType>
class OrderedListenerList
{
public:
    /** Adds the listener unless it is null or already in the list. */
    void add (ListenerType* listener)
    {
        const juce::ScopedLock sl (lock);
        if (listener != nullptr)
            listeners.addIfNotAlreadyThere (listener);
    }

    void remove (ListenerType* listener)
    {
        const juce::ScopedLock sl (lock);
        const auto index = listeners.indexOf (listener);
        if (index < 0)
            return;

        listeners.remove (index);
        for (auto* call = activeCalls; call != nullptr; call = call->outer)
            if (call->index >= index)
                --call->index;
    }

    bool contains (ListenerType* listener) const
    {
        const juce::ScopedLock sl (lock);
        return listeners.contains (listener);
    }

    /** The lock that every operation takes. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Calls callback (ListenerType&) on every listener, in order. */
    template <typename Callback>
    void call (Callback&& callback)
    {
        const juce::ScopedLock sl (lock);
        callHoldingLock (callback);
    }

    /** As call, but returns false at once, calling nobody, when another thread holds the list. */
    template <typename Callback>
    bool tryCall (Callback&& callback)
    {
        const juce::ScopedTryLock sl (lock);
        if (! sl.isLocked())
            return false;
        callHoldingLock (callback);
        return true;
    }

private:
    // One per call in progress, on the caller's stack; nested calls (from inside a listener,
    // so on the thread that holds the lock) form a chain that remove() adjusts.
    struct ActiveCall
    {
        int index = 0;
        ActiveCall* outer = nullptr;
    };

    template <typename Callback>
    void callHoldingLock (Callback& callback)
    {
        ActiveCall thisCall;
        thisCall.outer = activeCalls;
        activeCalls = &thisCall;

        for (; thisCall.index < listeners.size(); ++thisCall.index)
            callback (*listeners.getUnchecked (thisCall.index));

        activeCalls = thisCall.outer;
    }

    juce::CriticalSection lock;
    juce::Array<ListenerType*> listeners;
    ActiveCall* activeCalls = nullptr;
};
} // namespace ondrix
