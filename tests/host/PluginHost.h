#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Loads the built bundles the way a host does, through JUCE's own plug-in hosting.
namespace plugin_host
{
enum class Format { vst3, vst2, lv2 };

const char* formatName (Format format);

// Creates a fresh instance of the built plug-in, or null with the reason in error.
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error);

// The formats this build hosts.
std::vector<Format> hostedFormats();

// Runs a command and returns what it printed on standard output, with its exit code.
juce::String runCommand (const juce::StringArray& command, int& exitCode);

// The plug-in's own state blob inside the host's state of the instance (empty if none is found).
juce::MemoryBlock pluginBlobOf (Format format, juce::AudioPluginInstance& instance);

// A parameter's text at a normalised value and the value a text stands for, as the host's format
// gives them. A VST 2 host can only ask for the text of the current value and hand the plug-in a
// text to set: for VST 2 both set the parameter.
juce::String textAt (Format format, juce::AudioProcessorParameter& parameter, float normalised);
float valueForText (Format format, juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter,
                    const juce::String& text);

// A VST 2 plug-in's answer to the host's "can do" question: 1 yes, -1 no, 0 does not know.
int vst2CanDo (juce::AudioPluginInstance& instance, const char* feature);

// The parameter the host shows under this name, or null.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name);

// Hands the host's parameter values to the plug-in: LV2 hosts do it in the next block (through
// its ports), so an LV2 instance runs one silent block; a VST3 one has them already.
void deliverParameters (Format format, juce::AudioPluginInstance& instance);
} // namespace plugin_host
