// What the built binaries export: only the entry points of their format, so that a host with
// its own copies of the libraries inside (FFTW, JUCE) loaded can never bind to ours or we to its.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#if EMBERWICK_HAS_LV2
namespace
{
std::set<std::string> exportedSymbols (const juce::File& binary)
{
    int exitCode = 0;
    const auto listing = plugin_host::runCommand ({ EMBERWICK_NM, "-D", "--defined-only", binary.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << listing;
    std::set<std::string> names;
    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        // address, type, name[@version]
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        if (fields.size() >= 3)
            names.insert (fields[2].upToFirstOccurrenceOf ("@", false, false).toStdString());
    }
    return names;
}
} // namespace

TEST (ExportedSymbols, EachBinaryExportsOnlyItsFormatsEntryPoints)
{
    struct Bundle
    {
        const char* path;
        std::set<std::string> entryPoints;
    };
    const Bundle bundles[] = {
        { EMBERWICK_VST3_BUNDLE, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { EMBERWICK_LV2_BUNDLE, { "lv2_descriptor", "lv2ui_descriptor" } },
        { EMBERWICK_VST_MODULE, { "VSTPluginMain", "main" } },
    };
    for (const auto& bundle : bundles)
    {
        // A bundle folder, or the binary itself (VST 2).
        const juce::File root (bundle.path);
        const auto binaries = root.isDirectory() ? root.findChildFiles (juce::File::findFiles, true, "*.so") : juce::Array<juce::File> { root };
        ASSERT_FALSE (binaries.isEmpty()) << bundle.path;
        for (const auto& binary : binaries)
        {
            SCOPED_TRACE (binary.getFullPathName());
            EXPECT_EQ (exportedSymbols (binary), bundle.entryPoints);
        }
    }
}
#endif
