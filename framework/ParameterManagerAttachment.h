#pragma once

#include "MessageThreadHandOff.h"
#include "ParameterManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Delivers one parameter's changes to a callback on the message thread.

    A change on the message thread calls the callback before parameterChanged returns. A change on
    any other thread only stores the value and raises a flag with the shared message-thread
    hand-off, which delivers the latest value once, however many changes came before it. On the
    audio thread that neither allocates nor locks (the audio thread re-announces every change).
*/
class ParameterManagerAttachment : public ondrix::ParameterManager::Listener,
                                   private ondrix::MessageThreadHandOff::Client
{
public:
    ParameterManagerAttachment (ondrix::ParameterManager& manager, const juce::String& id,
                                std::function<void (float)> callback);
    ~ParameterManagerAttachment() override;

    void parameterChanged (const juce::String& id, float value) override;

    /** The longest a change made off the message thread waits while audio runs. */
    static constexpr int pollIntervalMs = ondrix::MessageThreadHandOff::activeIntervalMs;

private:
    void deliverPending() override;

    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::atomic<float> lastValue { 0.0f };
    std::function<void (float)> callback;
    juce::SharedResourcePointer<ondrix::MessageThreadHandOff> handOff;

    JUCE_DECLARE_NON_COPYABLE (ParameterManagerAttachment)
};
