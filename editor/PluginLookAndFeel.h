#pragma once

#include "OndrixLookAndFeel.h"

// The plug-in's palette over the framework's: the editor sets it as the default
// look-and-feel, and the sliders' and combo boxes' own look-and-feels derive from it.
class PluginLookAndFeel : public ondrix::OndrixLookAndFeel
{
public:
    // Ids that only the plug-in's controls read; a bare framework palette does not hold them.
    enum PluginColourIds : int
    {
        knobTrackColourId  = (int) 0xd20a86c4,
        knobValueColourId  = (int) 0x5d3b75ab,
        powerOnColourId    = (int) 0x4b13e00c,
        powerOffColourId   = (int) 0x4b5c0e93,
        iconButtonColourId = (int) 0x7a84fb6e,
        comboTextColourId  = (int) 0x3fadde1a
    };

    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeel)
};
