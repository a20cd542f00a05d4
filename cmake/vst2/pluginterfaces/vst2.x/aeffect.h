// The VST 2 plug-in interface as JUCE's VST code includes it, taken from FST (Debian's fst-dev,
// a clean-room description of the interface, GPL-3+). JUCE includes this header and aeffectx.h
// inside its own namespace.
#pragma once

#define FST2VST 1
// FST ends the speaker arrangement in a flexible array. JUCE's VST hosting sizes and copies an
// arrangement as the interface lays it out, with room for eight speakers inline: with FST's
// declaration it writes past what it allocated. Declare it with the eight inline speakers (the
// same offsets) and keep FST's under another name.
#define VstSpeakerArrangement FstFlexibleSpeakerArrangement
#include "fst.h"
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
