#pragma once

#include "ParameterManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace ondrix
{

/** Carries work raised on other threads over to the message thread, for every object that
    follows parameters (the attachments, the editor's power switches).

    A client raises its flag from any thread. From a host or worker thread the hand-off posts one
    message, so the work runs at once. The audio thread only sets the flag and a counter: it never
    posts. Its work is picked up by one shared timer, which ticks every frame while a registered
    registry's audio thread runs blocks or something waits, and drops to a slow check of the
    block counters once audio has stopped, so an idle editor is not woken every frame. */
class MessageThreadHandOff : private juce::AsyncUpdater, private juce::Timer
{
public:
    static constexpr int activeIntervalMs = 15;
    static constexpr int idleIntervalMs = 100;

    /** Something that has work for the message thread. Registered and unregistered on the
        message thread; raise() may be called on any thread. */
    class Client
    {
    public:
        virtual ~Client() = default;

    protected:
        /** Runs on the message thread for each raise() (raises in between coalesce). */
        virtual void deliverPending() = 0;

        void attachTo (MessageThreadHandOff& h, ParameterManager& manager);
        void detach();
        /** Flags work from a thread other than the message thread. */
        void raise();
        /** Drops a waiting raise, for work done at once on the message thread. */
        void clearPending();

    private:
        friend class MessageThreadHandOff;
        MessageThreadHandOff* handOff = nullptr;
        ParameterManager* registry = nullptr;
        std::atomic<bool> pending { false };
    };

    MessageThreadHandOff() = default;
    ~MessageThreadHandOff() override;

    /** Delivers everything that waits, now. */
    void deliverPending();

    int getTimerIntervalMs() const { return isTimerRunning() ? getTimerInterval() : 0; }
    int getPendingCount() const { return pendingCount.load (std::memory_order_relaxed); }

private:
    struct WatchedRegistry
    {
        ParameterManager* manager;
        int clients;
        std::uint32_t lastBlocks;
    };

    void add (Client& client, ParameterManager& manager);
    void remove (Client& client);
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void runAt (int intervalMs);

    std::vector<Client*> clients;
    std::vector<WatchedRegistry> registries;
    std::atomic<int> pendingCount { 0 };

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHandOff)
};

} // namespace ondrix
