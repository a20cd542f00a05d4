// The built plug-in's editor as a host opens it: the scaled layout at the default scale and the
// fixed aspect ratio. (Resizing through a hosted view needs a window on screen; the editor tests
// resize the editor itself.)
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr double aspect = 830.0 / 429.0;

struct EditorHostTest : ::testing::TestWithParam<plugin_host::Format>
{
    void SetUp() override
    {
        juce::String error;
        plugin = plugin_host::load (GetParam(), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        testing_support::pumpMessages (50);
        return editor;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (EditorHostTest, OpensAtTheDefaultScaleAndTheFixedAspectRatio)
{
    ASSERT_TRUE (plugin->hasEditor());
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    // The default scale 1.5: 644 high, as wide as the aspect ratio gives.
    EXPECT_EQ (editor->getHeight(), 644);
    EXPECT_NEAR (editor->getWidth(), 644 * aspect, 1.0);

    editor.reset();
    testing_support::pumpMessages (20);

    // The instance opens its editor again after closing it, at the same size.
    auto reopened = openEditor();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getHeight(), 644);
    reopened.reset();
    testing_support::pumpMessages (20);
}

// The formats whose editors JUCE's hosting opens here.
INSTANTIATE_TEST_SUITE_P (Formats, EditorHostTest, ::testing::Values (plugin_host::Format::vst3, plugin_host::Format::vst2),
                          [] (const auto& info) { return std::string (plugin_host::formatName (info.param)); });
