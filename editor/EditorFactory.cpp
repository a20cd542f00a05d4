#include "PluginProcessor.h"

juce::AudioProcessorEditor* OndrixAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
