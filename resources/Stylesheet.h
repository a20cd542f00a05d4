#pragma once

#include "BinaryData.h"
#include "EmbeddedFont.h"

// The plug-in's own faces. One instance of each for the whole program (inline variables),
// made when the program or plug-in is loaded; readers copy a font and set its height.
namespace Stylesheet
{
inline const juce::Font NorseRegular = ondrix::makeEmbeddedFont (BinaryData::Norse_ttf, BinaryData::Norse_ttfSize, "Norse", "Regular");
inline const juce::Font NorseBold = ondrix::makeEmbeddedFont (BinaryData::Norsebold_ttf, BinaryData::Norsebold_ttfSize, "Norse", "Bold");
inline const juce::Font ABeeZeeRegular = ondrix::makeEmbeddedFont (BinaryData::ABeeZeeRegular_ttf, BinaryData::ABeeZeeRegular_ttfSize, "ABeeZee", "Regular");
// The only Runic face is the bold one.
inline const juce::Font RunicRegular = ondrix::makeEmbeddedFont (BinaryData::RunicFont_ttf, BinaryData::RunicFont_ttfSize, "Runic Font", "Bold");
inline const juce::Font MontserratLight = ondrix::makeEmbeddedFont (BinaryData::MontserratLight_ttf, BinaryData::MontserratLight_ttfSize, "Montserrat", "Light");
} // namespace Stylesheet
