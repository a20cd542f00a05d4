#pragma once

#include "ParameterManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

/** Delivers one parameter's changes to a callback on the message thread.

    A change on the message thread calls the callback before parameterChanged returns. A change on
    any other thread only stores the value and raises a flag, which neither allocates nor locks
    (the audio thread re-announces every change); a message-thread timer delivers the latest value
    once, however many changes came before it.
*/
class ParameterManagerAttachment : public ondrix::ParameterManager::Listener,
                                   private juce::AsyncUpdater,
                                   private juce::Timer
{
public:
    ParameterManagerAttachment (ondrix::ParameterManager& manager, const juce::String& id,
                                std::function<void (float)> callback);
    ~ParameterManagerAttachment() override;

    void parameterChanged (const juce::String& id, float value) override;

    static constexpr int pollIntervalMs = 15;

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;

    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::atomic<float> lastValue { 0.0f };
    std::function<void (float)> callback;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterManagerAttachment)
};
