#pragma once

#include "EmbeddedFont.h"
#include "OndrixData.h"

// The framework's Quicksand faces. One instance of each for the whole program (inline
// variables), made when the program or plug-in is loaded.
namespace ondrix
{
inline const juce::Font QuicksandLight = makeEmbeddedFont (OndrixData::QuicksandLight_ttf, OndrixData::QuicksandLight_ttfSize, "Quicksand Light", "Regular");
inline const juce::Font QuicksandRegular = makeEmbeddedFont (OndrixData::QuicksandRegular_ttf, OndrixData::QuicksandRegular_ttfSize, "Quicksand", "Regular");
inline const juce::Font QuicksandMedium = makeEmbeddedFont (OndrixData::QuicksandMedium_ttf, OndrixData::QuicksandMedium_ttfSize, "Quicksand Medium", "Regular");
inline const juce::Font QuicksandSemiBold = makeEmbeddedFont (OndrixData::QuicksandSemiBold_ttf, OndrixData::QuicksandSemiBold_ttfSize, "Quicksand", "SemiBold");
inline const juce::Font QuicksandBold = makeEmbeddedFont (OndrixData::QuicksandBold_ttf, OndrixData::QuicksandBold_ttfSize, "Quicksand", "Bold");
} // namespace ondrix
