/*
 * Binds a dialog button to the save button's colour ids: border, hovered border, text and hovered
 * text, in the order the base class receives them.
 */
#pragma once

#include "DialogTextButton.h"
#include "OndrixLookAndFeel.h"

class SavePresetButton : public DialogTextButton
{
public:
    using Ids = ondrix::OndrixLookAndFeel;

    SavePresetButton (const juce::String& buttonName, const juce::String& caption)
        : DialogTextButton (buttonName, caption,
                            { Ids::saveButtonBorderColourId, Ids::saveButtonBorderHoverColourId,
                              Ids::saveButtonTextColourId, Ids::saveButtonTextHoverColourId })
    {
    }
};
