/*
 * Works as a vertical slider with no thumb or text box of its own; a label on top shows the value.
 * Drags and double-clicks reach the slider because the label ignores the mouse. A double-click
 * opens the label's editor, and closing it turns the text into a value, which valueChanged formats
 * back into the label.
 */
#include "EditBoxSlider.h"

#include "BinaryData.h"
#include "ValueLabelStyle.h"

namespace
{
juce::Image loadBackgroundImage()
{
    // The cache lets the boxes share one decoded image.
    return juce::ImageCache::getFromMemory (BinaryData::editbox_bg_png, BinaryData::editbox_bg_pngSize);
}
} // namespace

EditBoxSlider::EditBoxSliderLnf::EditBoxSliderLnf() : backgroundImage (loadBackgroundImage()) {}
EditBoxSlider::EditBoxSliderLnf::~EditBoxSliderLnf() = default;

int EditBoxSlider::EditBoxSliderLnf::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

juce::Slider::SliderLayout EditBoxSlider::EditBoxSliderLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The slider fills the whole component, so the background image covers it and the text box
    // gets no room.
    layout.sliderBounds = { 0, 0, juce::jmax (slider.getWidth(), 0), juce::jmax (slider.getHeight(), 0) };
    return layout;
}

void EditBoxSlider::EditBoxSliderLnf::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                                        juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, slider.getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

EditBoxSlider::EditBoxSlider (ondrix::ParameterManager& m, const juce::String& id, const juce::String&)
    : ParameterSlider (m, id, 550.0f, 750.0f),
      valueFont (ValueLabelStyle::valueFont()),
      valueFontHeight (ValueLabelStyle::valueFontHeight)
{
    attachToParameter();

    setSliderStyle (juce::Slider::LinearVertical);
    setSliderSnapsToMousePosition (false);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setLookAndFeel (&lnf);

    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);
    valueLabel.setFont (valueFont.withPointHeight (valueFontHeight));
    valueLabel.setJustificationType (juce::Justification::centred);
    // Of the three flags, the last being false means that losing focus keeps the typed text
    // instead of discarding it.
    valueLabel.setEditable (false, true, false);
    valueLabel.setInterceptsMouseClicks (false, false);
    setInterceptsMouseClicks (true, false);
}

EditBoxSlider::~EditBoxSlider()
{
    valueLabel.removeListener (this);
    setLookAndFeel (nullptr);
}

void EditBoxSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    valueLabel.showEditor();
}

void EditBoxSlider::enablementChanged()
{
    ParameterSlider::enablementChanged();
    colourChanged();
}

void EditBoxSlider::resized()
{
    ParameterSlider::resized();
    valueLabel.setBounds (getLocalBounds());

    const auto r = lnf.getSliderThumbRadius (*this);
    // With a thumb radius of 0, a box 16 high gives 16 + 500 = 516 for normal drags and 1548 for
    // fine ones.
    const auto normal = (float) (juce::jmax (getHeight() - 2 * (int) (r * 0.5), 0) + extraDragExtent);
    setDragExtents (normal, 3.0f * normal);
}

void EditBoxSlider::colourChanged()
{
    ParameterSlider::colourChanged();

    // While another look-and-feel is in use, as before the constructor sets lnf, the label's
    // colours are left alone.
    if (&getLookAndFeel() != &lnf)
        return;

    ValueLabelStyle::applyColours (valueLabel, findColour (ondrix::OndrixLookAndFeel::attachedLabelColourId), isEnabled());
}

void EditBoxSlider::valueChanged()
{
    if (const auto* record = findParamData())
        valueLabel.setText (record->stringFromValue ((float) getValue(), 100), juce::sendNotificationSync);
}

void EditBoxSlider::editorShown (juce::Label*, juce::TextEditor& editor)
{
    ValueLabelStyle::prepareEditor (editor, findParamData(), findColour (ondrix::OndrixLookAndFeel::attachedLabelColourId));
}

void EditBoxSlider::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    setValue (getValueFromText (editor.getText()), juce::sendNotificationSync);
    // Setting an unchanged value sends no notification, so the label is rewritten here as well;
    // otherwise it would keep the text as typed.
    valueChanged();
}

void EditBoxSlider::labelTextChanged (juce::Label*)
{
    repaint();
}
