/*
 * Shows the emitter's text in a child label and sends typed text back to it. The emitter reports
 * new text through textChanged(), which also picks the value or the name font by the hover state.
 * A double-click opens the label's editor, and its closing sets the value and ends the hover. The
 * emitter must outlive this component, which unregisters from it on destruction.
 */
#include "SliderAttachedLabel.h"

#include "OndrixLookAndFeel.h"
#include "ValueLabelStyle.h"

SliderAttachedLabel::SliderAttachedLabel (ondrix::ControlAttachedLabelEmitter& e)
    : emitter (e), font (ValueLabelStyle::nameFont()), fontHeight (ValueLabelStyle::nameFontHeight)
{
    emitter.addListener (this);
    textChanged (emitter.isHovered() ? emitter.getText() : emitter.getLabelName());

    label.addListener (this);
    addAndMakeVisible (label);
    label.setFont (font.withPointHeight (fontHeight));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, true, true);
    // Lets the double-click through to this component, whose handler must run before the editor
    // opens.
    label.setInterceptsMouseClicks (false, false);
}

SliderAttachedLabel::~SliderAttachedLabel()
{
    emitter.removeListener (this);
    label.removeListener (this);
}

void SliderAttachedLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // Comes first because the editor starts from the label's current text, which would otherwise
    // still be the control's name.
    emitter.showValue();
    label.showEditor();
}

void SliderAttachedLabel::enablementChanged()
{
    colourChanged();
}

void SliderAttachedLabel::paint (juce::Graphics&) {}

void SliderAttachedLabel::resized()
{
    label.setBounds (getLocalBounds());
    colourChanged();
}

void SliderAttachedLabel::colourChanged()
{
    ValueLabelStyle::applyColours (label, findColour (ondrix::OndrixLookAndFeel::attachedLabelColourId), isEnabled());
}

void SliderAttachedLabel::editorShown (juce::Label*, juce::TextEditor& editor)
{
    ValueLabelStyle::prepareEditor (editor, emitter.getParamData(),
                                    findColour (ondrix::OndrixLookAndFeel::attachedLabelColourId));
}

void SliderAttachedLabel::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    emitter.setValueFromText (editor.getText());
    emitter.endHover();
}

void SliderAttachedLabel::textChanged (const juce::String& text)
{
    label.setFont (emitter.isHovered() ? ValueLabelStyle::valueFont()
                                       : font.withPointHeight (fontHeight));
    label.setText (text, juce::dontSendNotification);
    repaint();
}

// Required by the listener interface; typed text is taken in editorHidden() instead.
void SliderAttachedLabel::labelTextChanged (juce::Label*) {}
