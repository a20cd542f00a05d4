/*
 * Creates the editor for this processor; the caller takes ownership of it.
 */
#include "PluginEditor.h"
#include "PluginProcessor.h"

juce::AudioProcessorEditor* OndrixAudioProcessor::createEditor()
{
    return new OndrixAudioProcessorEditor (*this);
}
