/*
 * Subscribes to an emitter for its whole lifetime and repaints with each text it receives, so the
 * emitter must outlive the label.
 */
#include "SliderAttachedLabel.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixFonts.h>

namespace ondrix
{
SliderAttachedLabel::SliderAttachedLabel (ControlAttachedLabelEmitter& e, float height) : emitter (e), pointHeight (height)
{
    setInterceptsMouseClicks (false, false);
    emitter.addListener (this);
}

SliderAttachedLabel::~SliderAttachedLabel()
{
    emitter.removeListener (this);
}

void SliderAttachedLabel::textChanged (const juce::String& text)
{
    shownText = text;
    repaint();
}

void SliderAttachedLabel::paint (juce::Graphics& g)
{
    // The true argument lets the lookup climb to parent components, so a colour set on a container
    // can apply here.
    g.setColour (findColour (OndrixLookAndFeel::attachedLabelColourId, true));
    g.setFont (QuicksandRegular.withPointHeight (pointHeight));
    g.drawText (shownText, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ondrix
