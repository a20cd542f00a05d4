/*
 * Paints a caption pill from the button's own toggle state and can tie that state to a parameter.
 * The second constructor delegates to the first, using the parameter id as the button name, and
 * then creates the attachment that links the two.
 */
#include "TextToggleButton.h"

#include "../ButtonAttachment.h"
#include "../OndrixLookAndFeel.h"
#include "ParentColour.h"

#include <OndrixFonts.h>

namespace ondrix
{
TextToggleButton::TextToggleButton (const juce::String& buttonName, const juce::String& text)
    : juce::ToggleButton (buttonName), caption (text)
{
    setClickingTogglesState (true);
}

TextToggleButton::TextToggleButton (ParameterManager& manager, const juce::String& id, const juce::String& text)
    : TextToggleButton (id, text)
{
    paramId = id;
    getProperties().set (ParameterManager::COMPONENT_PARAM_ID, paramId);
    attachment = std::make_unique<ButtonAttachment> (manager, paramId, *this);
}

TextToggleButton::~TextToggleButton()
{
    // Drops the attachment while the button it was given is still whole.
    attachment.reset();
}

void TextToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    // One pixel stays free on each side for the outline: a 60 by 20 button gives a 58 by 18 pill
    // with radius 9. Tiny sizes clamp to zero instead of going negative.
    const auto w = (float) juce::jmax (getWidth() - 2, 0);
    const auto h = (float) juce::jmax (getHeight() - 2, 0);
    const juce::Rectangle<float> area (1.0f, 1.0f, w, h);
    if (area.isEmpty())
        return; // a degenerate pill would still stroke a hairline

    juce::Path pill;
    pill.addRoundedRectangle (area, h / 2.0f);

    if (getToggleState())
    {
        g.setColour (findParentColour (*this, OndrixLookAndFeel::textToggleOnFillColourId));
        g.fillPath (pill);
    }
    else
    {
        g.setColour (findParentColour (*this, OndrixLookAndFeel::textToggleOutlineColourId));
        g.strokePath (pill, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setFont (QuicksandSemiBold.withPointHeight (11.0f));
    g.setColour (findParentColour (*this, OndrixLookAndFeel::textToggleTextColourId));
    g.drawText (caption, area, juce::Justification::centred, true);
}
} // namespace ondrix
