/*
 * Picks an SVG and its drawing size by button type, parses it once in the constructor and
 * recolours it on each paint. Mouse state goes into the colour, while toggle state sets the
 * opacity of a drive tab through updateTabLook().
 */
#include "IconButton.h"

#include "BinaryData.h"
#include "ButtonStateColour.h"
#include "PluginLookAndFeel.h"

namespace
{
struct IconSpec
{
    const char* data;
    int size;
    float width, height;
};

IconSpec specFor (IconButton::Type type)
{
    switch (type)
    {
        case IconButton::previous: return { BinaryData::arrow_left_icon_svg, BinaryData::arrow_left_icon_svgSize, 8.0f, 10.0f };
        case IconButton::next:     return { BinaryData::arrow_right_icon_svg, BinaryData::arrow_right_icon_svgSize, 8.0f, 10.0f };
        case IconButton::reset:    return { BinaryData::reset_icon_svg, BinaryData::reset_icon_svgSize, 9.0f, 11.0f };
        // Save and drive tab buttons share the down arrow, which also serves a type without a case
        // of its own.
        case IconButton::save:
        case IconButton::driveTab:
        default:                   return { BinaryData::arrow_down_icon_svg, BinaryData::arrow_down_icon_svgSize, 10.0f, 8.0f };
    }
}
} // namespace

IconButton::IconButton (Type t) : juce::Button ({}), type (t)
{
    const auto spec = specFor (type);
    icon = juce::Drawable::createFromImageData (spec.data, (size_t) spec.size);
    iconWidth = spec.width;
    iconHeight = spec.height;
    // No state change has happened yet, so a drive tab needs this call to start faded.
    updateTabLook();
}

IconButton::~IconButton() = default;

juce::Colour IconButton::getIconColour (bool isOver, bool isDown) const
{
    return buttonStateColour (findColour (PluginLookAndFeel::iconButtonColourId), isDown, isOver);
}

void IconButton::buttonStateChanged()
{
    updateTabLook();
}

// Set when the state changes, not while painting: a component's alpha only applies to the
// frames painted after it is set.
void IconButton::updateTabLook()
{
    if (type == driveTab)
        setAlpha (getToggleState() ? 1.0f : offTabAlpha);
}

juce::Rectangle<float> IconButton::getIconBounds() const
{
    // A 30 x 20 button with the 10 x 8 arrow gives x = 10 and y = 6.
    return { ((float) getWidth() - iconWidth) / 2.0f, ((float) getHeight() - iconHeight) / 2.0f, iconWidth, iconHeight };
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto colour = getIconColour (highlighted, down);

    if (icon == nullptr)
        return;

    // replaceColour alters the drawable itself, so recolouring the original could leave no white
    // to replace at the next paint.
    const auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::white, colour);
    copy->drawWithin (g, getIconBounds(), juce::RectanglePlacement::centred, 1.0f);
}
