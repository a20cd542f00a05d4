/*
 * Supplies the four cancel colours in the order border, hovered border, text, hovered text; all
 * the drawing is done by DialogTextButton.
 */
#pragma once

#include "DialogTextButton.h"
#include "OndrixLookAndFeel.h"

class CancelButton : public DialogTextButton
{
public:
    using Ids = ondrix::OndrixLookAndFeel;

    CancelButton (const juce::String& buttonName, const juce::String& caption)
        : DialogTextButton (buttonName, caption,
                            { Ids::cancelButtonBorderColourId, Ids::cancelButtonBorderHoverColourId,
                              Ids::cancelButtonTextColourId, Ids::cancelButtonTextHoverColourId })
    {
    }
};
