/*
 * Ties a toggle button to a parameter through an attachment made in the constructor, and paints
 * the on or off picture stretched over the whole button.
 */
#include "ImageToggle.h"

#include "BinaryData.h"
#include "ParameterBinding.h"

ImageToggle::ImageToggle (ondrix::ParameterManager& m, const juce::String& id) : manager (m), paramId (id)
{
    attachment = bindToggle (*this, manager, paramId);

    offImage = juce::ImageCache::getFromMemory (BinaryData::button_off_png, BinaryData::button_off_pngSize);
    onImage = juce::ImageCache::getFromMemory (BinaryData::button_on_png, BinaryData::button_on_pngSize);
}

ImageToggle::~ImageToggle() = default;

void ImageToggle::paintButton (juce::Graphics& g, bool, bool)
{
    setAlpha (isEnabled() ? 1.0f : 0.5f);

    const auto& image = getToggleState() ? onImage : offImage;
    // A picture that failed to load leaves the button blank.
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}
