/*
 * Collects work flags from its clients and runs their deliverPending on the message thread. raise
 * sets a client's flag and adds one to pendingCount; an async update or the shared timer then
 * scans the clients, clears each flag it finds and delivers. The count lets the scan stop early
 * and keeps the timer fast while work waits, so every flag change needs its matching count change.
 * Only raw pointers are kept, so a client must detach before it is destroyed.
 */
#include "MessageThreadHandOff.h"

#include <algorithm>

namespace ondrix
{

void MessageThreadHandOff::Client::attachTo (MessageThreadHandOff& h, ParameterManager& manager)
{
    handOff = &h;
    registry = &manager;
    h.add (*this, manager);
}

void MessageThreadHandOff::Client::detach()
{
    if (handOff == nullptr)
        return;
    // Must come before remove: a flag left set would hold pendingCount up with no client left to
    // clear it.
    clearPending();
    handOff->remove (*this);
    handOff = nullptr;
}

void MessageThreadHandOff::Client::raise()
{
    // Only the raise that turns the flag on is counted, so three raises before a delivery add 1,
    // not 3.
    if (handOff == nullptr || pending.exchange (true, std::memory_order_acq_rel))
        return;

    handOff->pendingCount.fetch_add (1, std::memory_order_release);
    // Posting a message locks and writes to a pipe: the audio thread leaves it to the timer.
    if (! registry->isAudioThread())
        handOff->triggerAsyncUpdate();
}

void MessageThreadHandOff::Client::clearPending()
{
    if (handOff != nullptr && pending.exchange (false, std::memory_order_acq_rel))
        handOff->pendingCount.fetch_sub (1, std::memory_order_relaxed);
}

//==============================================================================
MessageThreadHandOff::~MessageThreadHandOff()
{
    stopTimer();
    cancelPendingUpdate();
}

void MessageThreadHandOff::add (Client& client, ParameterManager& manager)
{
    clients.push_back (&client);

    // Two clients on one manager share an entry with a count of 2, which goes when both have left.
    auto watched = std::find_if (registries.begin(), registries.end(),
                                 [&manager] (const WatchedRegistry& r) { return r.manager == &manager; });
    if (watched != registries.end())
        ++watched->clients;
    else
        registries.push_back ({ &manager, 1, manager.getBlocksDispatched() });

    if (! isTimerRunning())
        runAt (activeIntervalMs);
}

void MessageThreadHandOff::remove (Client& client)
{
    clients.erase (std::remove (clients.begin(), clients.end(), &client), clients.end());

    for (auto it = registries.begin(); it != registries.end(); ++it)
    {
        if (it->manager == client.registry && --it->clients == 0)
        {
            registries.erase (it);
            break;
        }
    }

    if (clients.empty())
        stopTimer();
}

void MessageThreadHandOff::deliverPending()
{
    // A delivery may add or remove clients; whatever is skipped stays counted for the next pass.
    for (size_t i = 0; i < clients.size() && pendingCount.load (std::memory_order_acquire) > 0; ++i)
    {
        auto* client = clients[i];
        // Cleared before the delivery, so a raise made during it counts as new work.
        if (client->pending.exchange (false, std::memory_order_acq_rel))
        {
            pendingCount.fetch_sub (1, std::memory_order_relaxed);
            client->deliverPending();
        }
    }
}

void MessageThreadHandOff::handleAsyncUpdate()
{
    deliverPending();
}

void MessageThreadHandOff::timerCallback()
{
    deliverPending();

    bool audioRuns = false;
    for (auto& r : registries)
    {
        const auto blocks = r.manager->getBlocksDispatched();
        audioRuns = audioRuns || blocks != r.lastBlocks;
        r.lastBlocks = blocks;
    }

    runAt (audioRuns || pendingCount.load (std::memory_order_relaxed) > 0 ? activeIntervalMs : idleIntervalMs);
}

void MessageThreadHandOff::runAt (int intervalMs)
{
    // startTimer restarts the countdown, so an unchanged interval is left alone.
    if (! isTimerRunning() || getTimerInterval() != intervalMs)
        startTimer (intervalMs);
}

} // namespace ondrix
