#include "PluginHost.h"

#include "TestSupport.h"

namespace plugin_host
{
const char* formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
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
    return { Format::vst3, Format::lv2 };
   #else
    return { Format::vst3 };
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
    else
    {
       #if EMBERWICK_HAS_LV2
        installLv2BundleIntoScratchHome();
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        identifier = EMBERWICK_LV2_URI;
       #else
        error = "this build has no LV2 hosting";
        return {};
       #endif
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat->findAllTypesForFile (descriptions, identifier);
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
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    exitCode = (int) process.getExitCode();
    return output;
}
} // namespace plugin_host
