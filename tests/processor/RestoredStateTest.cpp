#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree stateOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

juce::ValueTree withProperties (const juce::Identifier& type, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree tree (type);
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    return tree;
}

// A valid state of the plug-in with junk of every kind added: root properties and children
// the state does not define, a parameter that does not exist, a second child for a parameter,
// and extra properties and children inside the ones it does define.
juce::ValueTree stateWithJunk (OndrixAudioProcessor& p)
{
    auto tree = stateOf (p);
    tree.setProperty ("scale_fac_id", 1.75, nullptr);
    tree.setProperty ("junk", juce::String::repeatedString ("j", 100), nullptr);
    tree.appendChild (withProperties ("Junk", { { "a", 1 } }), nullptr);
    tree.appendChild (withProperties ("PARAM", { { "id", "no_such_param" }, { "value", 1.0 } }), nullptr);
    tree.appendChild (withProperties ("PARAM", { { "id", "drive_amp" }, { "value", 99.0 } }), nullptr);
    tree.appendChild (withProperties ("Curr_Preset", { { "Curr_File", "/elsewhere/Second.ond" }, { "Curr_Cat", "User" } }), nullptr);

    auto drive = tree.getChildWithProperty ("id", "drive_amp");
    drive.setProperty ("value", 40.0, nullptr);
    drive.setProperty ("extra", "x", nullptr);
    drive.appendChild (juce::ValueTree ("Inside"), nullptr);
    tree.getChildWithName ("hidden_param").setProperty ("extra", 2, nullptr);
    return tree;
}

struct RestoredStateTest : ::testing::Test
{
    OndrixAudioProcessor processor;
};
} // namespace

// Junk in a session or a preset file is neither applied nor saved again with the next state.
TEST_F (RestoredStateTest, KeepsOnlyWhatTheStateDefines)
{
    const auto userFolder = OndrixAudioProcessor::getPresetRootDirectory().getChildFile ("User");
    const std::map<juce::String, std::function<void (const juce::MemoryBlock&)>> routes {
        { "session restore", [this] (const juce::MemoryBlock& blob) { processor.setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "preset load", [this, userFolder] (const juce::MemoryBlock& blob)
          {
              const auto file = userFolder.getChildFile ("Junk.ond");
              ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
              ASSERT_TRUE (processor.presetManager->loadPreset (ondrix::PresetManager::Preset (file, "User")));
          } },
    };

    // A preset keeps the scale the editor had; a session brings its own, the same here.
    processor.parameterManager.getValueTreeState()->state.setProperty ("scale_fac_id", 1.75, nullptr);

    for (const auto& [route, apply] : routes)
    {
        SCOPED_TRACE (route);
        apply (streamOf (stateWithJunk (processor)));
        EXPECT_FLOAT_EQ (processor.parameterManager.getValue ("drive_amp"), 40.0f);

        const auto saved = stateOf (processor);
        EXPECT_FALSE (saved.hasProperty ("junk"));
        EXPECT_EQ ((double) saved["scale_fac_id"], 1.75);
        EXPECT_FALSE (saved.getChildWithName ("Junk").isValid());
        EXPECT_FALSE (saved.getChildWithProperty ("id", "no_such_param").isValid());

        int params = 0, hidden = 0, records = 0;
        for (const auto& child : saved)
        {
            params += child.hasType ("PARAM") ? 1 : 0;
            hidden += child.hasType ("hidden_param") ? 1 : 0;
            records += child.hasType ("Curr_Preset") ? 1 : 0;
            EXPECT_LE (child.getNumProperties(), 2) << child.getType().toString();
            EXPECT_EQ (child.getNumChildren(), 0) << child.getType().toString();
        }
        EXPECT_EQ (params, 46);
        EXPECT_EQ (hidden, 1);
        EXPECT_LE (records, 1);
    }
}
