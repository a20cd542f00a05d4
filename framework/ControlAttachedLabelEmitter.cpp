/*
 * Switches a label between a control's name and its value, using the hovered flag and one timer.
 * showValue sends the value and starts the timer, whose ticks change nothing until endHover clears
 * the flag; the next tick then sends the name and stops the timer. setValueText always stores the
 * text but sends it only during a hover.
 */
#include "ControlAttachedLabelEmitter.h"

namespace ondrix
{
ControlAttachedLabelEmitter::ControlAttachedLabelEmitter (const juce::String& labelName, float delay)
    : delayMs (delay), name (labelName), text (labelName)
{
}

ControlAttachedLabelEmitter::~ControlAttachedLabelEmitter()
{
    stopTimer();
}

void ControlAttachedLabelEmitter::timerCallback()
{
    if (hovered)
        return;

    stopTimer();
    listeners.call ([this] (Listener& l) { l.textChanged (name); });
}

void ControlAttachedLabelEmitter::setValueFromText (const juce::String&) {}

ParameterManager::ParamData* ControlAttachedLabelEmitter::getParamData()
{
    return nullptr;
}

void ControlAttachedLabelEmitter::addListener (Listener* listener)
{
    listeners.add (listener);
}

void ControlAttachedLabelEmitter::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void ControlAttachedLabelEmitter::sendText()
{
    listeners.call ([this] (Listener& l) { l.textChanged (text); });
}

void ControlAttachedLabelEmitter::startRevertTimer()
{
    // The cast truncates, so a delay of 0.5 would become 0; the floor makes it 1 ms.
    startTimer (juce::jmax (1, (int) delayMs));
}

void ControlAttachedLabelEmitter::showValue()
{
    hovered = true;
    sendText();
    startRevertTimer();
}

void ControlAttachedLabelEmitter::endHover()
{
    hovered = false;

    // The timer may be idle when setHovered, not showValue, began the hover.
    if (! isTimerRunning())
        startRevertTimer();
}

void ControlAttachedLabelEmitter::setValueText (const juce::String& newText)
{
    text = newText;

    if (hovered)
        sendText();
}
} // namespace ondrix
