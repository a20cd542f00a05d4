#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Loads the built bundles the way a host does, through JUCE's own plug-in hosting.
namespace plugin_host
{
enum class Format { vst3, lv2 };

const char* formatName (Format format);

// Creates a fresh instance of the built plug-in, or null with the reason in error.
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error);

// The formats this build hosts.
std::vector<Format> hostedFormats();

// Runs a command and returns what it printed on standard output, with its exit code.
juce::String runCommand (const juce::StringArray& command, int& exitCode);

// The plug-in's own state blob inside the host's state of the instance (empty if none is found).
juce::MemoryBlock pluginBlobOf (Format format, juce::AudioPluginInstance& instance);

// The parameter the host shows under this name, or null.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name);

// Hands the host's parameter values to the plug-in: LV2 hosts do it in the next block (through
// its ports), so an LV2 instance runs one silent block; a VST3 one has them already.
void deliverParameters (Format format, juce::AudioPluginInstance& instance);
} // namespace plugin_host
