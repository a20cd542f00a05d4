#pragma once

#include "ParameterManagerAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** Binds a toggle button to one parameter both ways: a click writes 1 or 0 inside its own host
    gesture; a parameter change from elsewhere switches the button (on above 0.5). The button
    toggles itself; the attachment only follows its state. */
class ButtonAttachment : public juce::Button::Listener
{
public:
    ButtonAttachment (ParameterManager& manager, const juce::String& id, juce::Button& button);
    ~ButtonAttachment() override;

    void buttonClicked (juce::Button*) override;

private:
    ParameterManager& manager;
    juce::Button& button;
    juce::String paramId;
    ParameterManagerAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonAttachment)
};
} // namespace ondrix
