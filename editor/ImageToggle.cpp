#include "ImageToggle.h"

#include "ParameterBinding.h"

#include "EmbeddedArt.h"

ImageToggle::ImageToggle (ondrix::ParameterManager& m, const juce::String& id) : manager (m), paramId (id)
{
    attachment = bindToggle (*this, manager, paramId);

    offImage = EmbeddedArt::image ("button_off_png");
    onImage = EmbeddedArt::image ("button_on_png");
}

ImageToggle::~ImageToggle() = default;

void ImageToggle::paintButton (juce::Graphics& g, bool, bool)
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);

    const auto& image = getToggleState() ? onImage : offImage;
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}
