/*
 * Keeps a toggle button and one parameter in step, with ignoreCallbacks stopping a parameter
 * change from echoing back as a click.
 */
#include "ButtonAttachment.h"

#include "ScopedChangeGesture.h"

namespace ondrix
{
ButtonAttachment::ButtonAttachment (ParameterManager& m, const juce::String& id, juce::Button& b)
    : manager (m),
      button (b),
      paramId (id),
      attachment (m, id, [this] (float value)
                  {
                      // The synchronous notification runs buttonClicked before setToggleState
                      // returns, so the flag must cover the whole call.
                      const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
                      button.setToggleState (value > 0.5f, juce::sendNotificationSync);
                  })
{
    // Shows the current value before listening, so construction writes nothing.
    attachment.parameterChanged (paramId, manager.getValue (paramId));
    button.addListener (this);
}

ButtonAttachment::~ButtonAttachment()
{
    button.removeListener (this);
}

void ButtonAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    const auto value = button.getToggleState() ? 1.0f : 0.0f;
    const ScopedChangeGesture gesture (manager, paramId);
    manager.setValue (paramId, value);
}
} // namespace ondrix
