/*
 * Drives the built plug-in through JUCE's hosting classes and hides from the tests how the three
 * formats differ. An instance comes from load; the other calls work on it and take the same
 * Format, which has to match the one it was loaded with. VST 2 needs the most special handling:
 * its chunk, text parsing and feature queries go through JUCE's static VSTPluginFormat functions.
 * VST3 and LV2 state is unwrapped from the host's own container instead.
 */
#include "PluginHost.h"

#include "TestSupport.h"

#include <cstring>

// The VST 2 interface as the plug-in and JUCE's hosting see it (FST, through cmake/vst2).
namespace Vst2
{
// Declared inside the namespace first, so that AEffect in the header below means Vst2::AEffect.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace plugin_host
{
namespace
{
// The plug-in's own blob inside each host's state. The VST3 wrapper appends its private data
// (empty here, since the plug-in has a bypass parameter): 8 + 8 bytes and its identifier.
constexpr const char* vst3Trailer = "JUCEPrivateData";
// The 15 is the length of vst3Trailer without its terminating null, so the two change together.
constexpr size_t vst3TrailerSize = 16 + 15;
} // namespace

// The result also names the gtest instances of ProcessorHostTest, so it has to be alphanumeric and
// differ for each format.
const char* formatName (Format format)
{
    switch (format)
    {
        case Format::vst3: return "VST3";
        case Format::vst2: return "VST2";
        case Format::lv2: break;
    }
    return "LV2";
}

#if EMBERWICK_HAS_LV2
namespace
{
// JUCE's LV2 hosting searches only ~/.lv2 and the system folders: put the built bundle into the
// scratch HOME's ~/.lv2 before the format is created.
void installLv2BundleIntoScratchHome()
{
    const auto target = testing_support::scratchHome().getChildFile (".lv2").getChildFile ("Emberwick.lv2");
    if (target.isDirectory())
        return;
    target.getParentDirectory().createDirectory();
    juce::File (EMBERWICK_LV2_BUNDLE).copyDirectoryTo (target);
}
} // namespace
#endif

std::vector<Format> hostedFormats()
{
   #if EMBERWICK_HAS_LV2
    return { Format::vst3, Format::vst2, Format::lv2 };
   #else
    return { Format::vst3, Format::vst2 };
   #endif
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error)
{
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::String identifier;
    if (format == Format::vst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        identifier = EMBERWICK_VST3_BUNDLE;
    }
    else if (format == Format::vst2)
    {
        pluginFormat = std::make_unique<juce::VSTPluginFormat>();
        identifier = EMBERWICK_VST_MODULE;
    }
    else
    {
       #if EMBERWICK_HAS_LV2
        installLv2BundleIntoScratchHome();
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        // LV2 is looked up by URI rather than by path, which is why the bundle must already be in
        // a searched folder.
        identifier = EMBERWICK_LV2_URI;
       #else
        error = "this build has no LV2 hosting";
        return {};
       #endif
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, identifier);
    // Index 0 of an empty OwnedArray is a null pointer, which the dereference below could not
    // take.
    if (descriptions.isEmpty())
    {
        error = "no plug-in found for " + identifier;
        return {};
    }
    return pluginFormat->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
}

juce::String runCommand (const juce::StringArray& command, int& exitCode)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        exitCode = -1;
        return {};
    }
    // Output is drained before waiting, because a child that fills the pipe would block and never
    // exit. The 30 seconds therefore start once the output has ended.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    exitCode = (int) process.getExitCode();
    return output;
}

juce::MemoryBlock pluginBlobOf (Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock blob;
    if (format == Format::vst2)
    {
        // The plug-in keeps its state as one chunk, which the host's bank file carries.
        juce::VSTPluginFormat::getChunkData (&instance, blob, false);
        return blob;
    }

    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    if (format == Format::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            return {};
        blob.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        // The size test comes first so that the pointer arithmetic stays inside the block. With
        // 131 bytes, bytes 116 to 130 are compared with the identifier and the blob is then cut to
        // 100.
        if (blob.getSize() < vst3TrailerSize
            || std::memcmp ((const char*) blob.getData() + blob.getSize() - std::strlen (vst3Trailer), vst3Trailer, std::strlen (vst3Trailer)) != 0)
            return {};
        blob.setSize (blob.getSize() - vst3TrailerSize);
        return blob;
    }

    const auto text = hostState.toString();
    // The value lies between the first two quotes after the key; base64 contains none itself. In
    // StateString "4.AbC" the quotes are at 12 and 18, so characters 13 to 17 are decoded. A
    // missing key leaves start at -1 while the searches may still find other quotes, hence the
    // check of all three.
    const auto start = text.indexOf ("StateString");
    const auto open = text.indexOfChar (start, '"');
    const auto close = text.indexOfChar (open + 1, '"');
    if (start < 0 || open < 0 || close < 0)
        return {};
    blob.fromBase64Encoding (text.substring (open + 1, close));
    return blob;
}

juce::String textAt (Format format, juce::AudioProcessorParameter& parameter, float normalised)
{
    if (format != Format::vst2)
        return parameter.getText (normalised, 100);
    // The earlier value is not restored, so a caller who wants a fresh instance's default reads it
    // before the first call.
    parameter.setValue (normalised);
    return parameter.getCurrentValueAsText();
}

float valueForText (Format format, juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter,
                    const juce::String& text)
{
    if (format != Format::vst2)
        return parameter.getValueForText (text);
    // The dispatcher takes a non-const pointer, so the text is copied, with one byte more for the
    // terminating null: "61%" takes 4 bytes.
    juce::MemoryBlock chars (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    juce::VSTPluginFormat::dispatcher (&instance, Vst2::effString2Parameter, parameter.getParameterIndex(), 0, chars.getData(), 0.0f);
    return parameter.getValue();
}

int vst2CanDo (juce::AudioPluginInstance& instance, const char* feature)
{
    juce::MemoryBlock chars (feature, std::strlen (feature) + 1);
    return (int) juce::VSTPluginFormat::dispatcher (&instance, Vst2::effCanDo, 0, 0, chars.getData(), 0.0f);
}

// The match is exact and case-sensitive, and the instance keeps ownership of the parameter.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

void deliverParameters (Format format, juce::AudioPluginInstance& instance)
{
    if (format != Format::lv2)
        return;
    // processBlock works in place, so one buffer must hold the larger side: 4 inputs and 2 outputs
    // need 4 channels. The instance must be prepared for blocks of at least 512 samples.
    juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}
} // namespace plugin_host
