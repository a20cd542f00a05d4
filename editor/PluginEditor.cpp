#include "PluginEditor.h"

#include "BinaryData.h"
#include "PluginProcessor.h"

#include <cmath>

OndrixAudioProcessorEditor::OndrixAudioProcessorEditor (OndrixAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p), editorComponent (p)
{
    setLookAndFeel (&pluginLookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (&pluginLookAndFeel);

    addAndMakeVisible (editorComponent);

    const auto scale = limitScale (stateTree().getProperty (scaleProperty, (double) defaultScale));

    setResizable (true, false);
    resizeCorner = std::make_unique<ondrix::ResizeCorner> (this, getConstrainer());
    addAndMakeVisible (*resizeCorner);

    // Halves go to the even neighbour: 429 x 1.5 = 643.5 gives 644.
    setSize ((int) std::nearbyint ((float) baseWidth * scale), (int) std::nearbyint ((float) baseHeight * scale));

    setResizeLimits (baseWidth, baseHeight, (int) ((float) baseWidth * maxScale), (int) ((float) baseHeight * maxScale));
    getConstrainer()->setFixedAspectRatio ((double) ((float) baseWidth / (float) baseHeight));
}

OndrixAudioProcessorEditor::~OndrixAudioProcessorEditor()
{
    // The content leaves first, so clearing the window's look-and-feel does not send every
    // control a change to whatever default is left (another instance's palette, or JUCE's own).
    removeChildComponent (&editorComponent);
    setLookAndFeel (nullptr);
    backgroundImage = {};
    resizeCorner.reset();
}

juce::ValueTree& OndrixAudioProcessorEditor::stateTree() const
{
    return processorRef.parameterManager.getValueTreeState()->state;
}

float OndrixAudioProcessorEditor::limitScale (double scale)
{
    if (! std::isfinite (scale))
        return defaultScale;

    const auto s = (float) scale;
    return s < minScale ? minScale : juce::jmin (s, maxScale);
}

float OndrixAudioProcessorEditor::getScale() const
{
    return limitScale ((double) ((float) getHeight() / (float) baseHeight));
}

void OndrixAudioProcessorEditor::resized()
{
    const auto scale = getScale();
    const auto backgroundHeight = (int) ((float) baseHeight * scale);

    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::bg_png, BinaryData::bg_pngSize)
                          .rescaled (juce::jmax (1, getWidth()), juce::jmax (1, backgroundHeight),
                                     juce::Graphics::highResamplingQuality);

    stateTree().setProperty (scaleProperty, (double) scale, nullptr);

    editorComponent.setBounds (0, 0, baseWidth, baseHeight);
    editorComponent.setTransform (juce::AffineTransform::scale (scale));

    if (resizeCorner != nullptr)
    {
        const auto corner = 0.03f * (float) getWidth();
        resizeCorner->setBounds ((int) ((float) getWidth() - corner), (int) ((float) getHeight() - corner), (int) corner,
                                 (int) corner);
    }
}

void OndrixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (! backgroundImage.isValid())
        return;

    // The picture was made for the current size; it is drawn at its own pixel size, centred in
    // the scaled layout's area.
    const auto area = juce::Rectangle<int> (0, 0, getWidth(), juce::jmax (0, (int) ((float) baseHeight * getScale())));
    g.drawImageWithin (backgroundImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       juce::RectanglePlacement::onlyReduceInSize | juce::RectanglePlacement::onlyIncreaseInSize);
}

int OndrixAudioProcessorEditor::getControlParameterIndex (juce::Component& c)
{
    const auto& key = ondrix::ParameterManager::COMPONENT_PARAM_ID;

    auto id = c.getProperties()[key].toString();
    // The inner parts of a control (a slider's text box, a combo box's label) lead to the control.
    if (id.isEmpty())
        if (auto* parent = c.getParentComponent())
            id = parent->getProperties()[key].toString();

    if (id.isEmpty())
        return -1;

    if (auto* parameter = processorRef.parameterManager.getValueTreeState()->getParameter (id))
        return parameter->getParameterIndex();
    return -1;
}
