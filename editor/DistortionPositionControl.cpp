/*
 * Uses a combo box as a picture display. The look-and-feel builds four drawables from embedded SVG
 * data when it is constructed, and the selected item's index picks the one to draw. The attachment
 * keeps the selection tied to the parameter, so a change there changes the picture.
 */
#include "DistortionPositionControl.h"

#include "BinaryData.h"
#include "ParameterBinding.h"

#include <utility>

DistortionPositionControl::ClickThroughComboLnf::ClickThroughComboLnf()
{
    const std::pair<const char*, int> data[numPictures] = {
        { BinaryData::reverb_pos_1_icon_svg, BinaryData::reverb_pos_1_icon_svgSize },
        { BinaryData::reverb_pos_2_icon_svg, BinaryData::reverb_pos_2_icon_svgSize },
        { BinaryData::reverb_pos_3_icon_svg, BinaryData::reverb_pos_3_icon_svgSize },
        { BinaryData::reverb_pos_4_icon_svg, BinaryData::reverb_pos_4_icon_svgSize },
    };
    for (int i = 0; i < numPictures; ++i)
        pictures[(size_t) i] = juce::Drawable::createFromImageData (data[i].first, (size_t) data[i].second);
}

DistortionPositionControl::ClickThroughComboLnf::~ClickThroughComboLnf() = default;

const juce::Drawable* DistortionPositionControl::ClickThroughComboLnf::getPicture (int index) const
{
    // Index -1 (nothing selected) and indices from 4 up return null instead of reading outside the
    // array.
    return juce::isPositiveAndBelow (index, numPictures) ? pictures[(size_t) index].get() : nullptr;
}

void DistortionPositionControl::ClickThroughComboLnf::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int,
                                                                    int, int, juce::ComboBox& box)
{
    // A null picture leaves the box empty.
    if (const auto* picture = getPicture (box.getSelectedItemIndex()))
        picture->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                             juce::RectanglePlacement::centred, 1.0f);
}

DistortionPositionControl::DistortionPositionControl (ondrix::ParameterManager& m, const juce::String& id)
    : manager (m), paramId (id)
{
    attachment = bindChoiceBox (*this, manager, paramId);

    setLookAndFeel (&lnf);
}

DistortionPositionControl::~DistortionPositionControl()
{
    // Detaches lnf before this class's members, lnf among them, are destroyed.
    setLookAndFeel (nullptr);
}

// Replaces the ComboBox handler, which would otherwise open the menu.
void DistortionPositionControl::mouseDown (const juce::MouseEvent&) {}

void DistortionPositionControl::resized() {}
