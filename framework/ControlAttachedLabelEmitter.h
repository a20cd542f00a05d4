#pragma once

#include "ParameterManager.h"

#include <juce_events/juce_events.h>

namespace ondrix
{
/** The second base of a control that has a value label: it holds the control's name and latest
    value text and tells its listeners what the label should show. While the control is hovered
    the value shows; the first tick of the revert timer after the hover ends brings the name back. */
class ControlAttachedLabelEmitter : public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textChanged (const juce::String& text) = 0;
    };

    ControlAttachedLabelEmitter (const juce::String& name, float delayMs);
    ~ControlAttachedLabelEmitter() override;

    void timerCallback() override;

    /** Sets the control's value from text typed into its label. */
    virtual void setValueFromText (const juce::String& text);
    /** The record of the control's parameter, or null when it has none. */
    virtual ParameterManager::ParamData* getParamData();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    const juce::String& getLabelName() const noexcept { return name; }
    const juce::String& getText() const noexcept { return text; }
    bool isHovered() const noexcept { return hovered; }
    void setHovered (bool shouldBeHovered) noexcept { hovered = shouldBeHovered; }

    /** Sends the current value text to every listener. */
    void sendText();
    /** Starts the revert timer, or restarts its countdown when it runs. */
    void startRevertTimer();

    /** The value goes on show and stays while hovered: hovered, text sent, timer (re)started. */
    void showValue();
    /** The hover ends: the name returns at the timer's next tick (a running timer keeps its
        countdown). */
    void endHover();
    /** Stores a new value text, sending it when the value is on show. */
    void setValueText (const juce::String& newText);

private:
    float delayMs;
    juce::String name;
    juce::String text;
    bool hovered = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ControlAttachedLabelEmitter)
};
} // namespace ondrix
