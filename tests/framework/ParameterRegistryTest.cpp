/*
 * Registers one fixed set of parameter records with a test processor and checks what the manager
 * makes of them: host parameters with ranges, defaults and text, plus one internal value that no
 * host sees. The fixture builds processor and manager anew for each test, so values set in one
 * test do not reach the next. Later tests send state through the manager's value tree, either as a
 * serialised blob given to loadPresetState or as a tree given to replaceState, and then read the
 * live values back. Hidden values reach the tree as separate children, so tests that change one
 * call writeHiddenValuesToState before they look at or copy the tree.
 */
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct RegistryTest : ::testing::Test
{
    // Some inputs are deliberately fractional. The integer record is declared as -3.7 to 9.9 with
    // default 4.6 and is expected back as -3 to 9 with default 4, so fractions are cut towards
    // zero, not rounded. The choice default 1.9 becomes index 1 in the same way.
    RegistryTest()
    {
        auto freq = makeFloat ("freq", 20.0f, 20000.0f, 1000.0f);
        // Replaces the range that makeFloat gave the record; the default of 1000 stays and must
        // lie inside the new range.
        freq.range = ondrix::ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.0f, 1.0f);
        freq.label = "Hz";

        auto lock = makeBool ("mix_lock", false);
        // Keeps this switch at its own value when a preset is loaded;
        // PresetBlobAppliesValuesAndKeepsTheLock depends on it.
        lock.followsPresets = false;

        processor.registerRecords ({ makeBool ("power", true),
                                     makeInt ("steps", -3.7f, 9.9f, 4.6f),
                                     makeFloat ("gain", -24.0f, 24.0f, 0.0f, "dB", 0.5f),
                                     makeFloat ("time", 0.0f, 100.0f, 10.0f, "ms", 0.0f, 0.3f),
                                     makeChoice ("type", { "Plate", "Hall", "Spring" }, 1.9f),
                                     freq,
                                     makeFloat ("mix", 0.0f, 100.0f, 100.0f, "%"),
                                     lock,
                                     makeHidden ("oversampling", { "1x", "2x", "4x", "8x" }, 1.0f) });
    }

    RegistryProcessor processor;
    // Bound to a member of processor, so it has to stay declared after it.
    ondrix::ParameterManager& manager = processor.manager;
};

// One row of expectations for a host parameter. The range and default are those after conversion,
// not those declared in the fixture, and probe is a real value that must print as text and be
// parsed back from it.
struct HostParamCase
{
    const char* id;
    float start, end, def;
    // A stepped range counts both ends: gain has 48 / 0.5 + 1 = 97 steps, and steps has 9 - (-3) +
    // 1 = 13. With an interval of zero the range is continuous and 0x7fffffff is expected.
    int numSteps;
    float probe;
    const char* text;
};
} // namespace

TEST_F (RegistryTest, HostParametersMatchTheirRecords)
{
    const HostParamCase cases[] = {
        { "power", 0.0f, 1.0f, 1.0f, 2, 0.0f, "Off" },
        { "steps", -3.0f, 9.0f, 4.0f, 13, 7.0f, "7" },
        { "gain", -24.0f, 24.0f, 0.0f, 97, 6.5f, "6.5dB" },
        { "time", 0.0f, 100.0f, 10.0f, 0x7fffffff, 25.0f, "25.0ms" },
        { "type", 0.0f, 2.0f, 1.0f, 3, 2.0f, "Spring" },
        { "freq", 20.0f, 20000.0f, 1000.0f, 0x7fffffff, 2500.0f, "2500.0Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* p = manager.getParam (c.id);
        // Has to be an ASSERT, because the lines below dereference the pointer.
        ASSERT_NE (p, nullptr);
        // The unit is part of the text instead, as in "6.5dB" below, so the label stays empty even
        // for records that declare one.
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, c.start);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, c.end);
        // The tolerance grows with the default, since the value passes through the normalised
        // range, and the fixed part keeps it above zero when the default is 0. For freq it is 1000
        // * 1e-4 + 1e-4 = 0.1001.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), c.def, std::abs (c.def) * 1e-4f + 1e-4f);
        EXPECT_NEAR (manager.getValue (c.id), c.def, std::abs (c.def) * 1e-4f + 1e-4f);
        EXPECT_EQ (p->getNumSteps(), c.numSteps);

        const auto norm = p->convertTo0to1 (c.probe);
        EXPECT_EQ (p->getText (norm, 32), c.text);
        // The tolerance is relative to the probe, 2.5 for 2500 Hz, so for the power row with probe
        // 0 the parsed value must be exactly 0.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValueForText (c.text)), c.probe, std::abs (c.probe) * 1e-3f);
    }

    // Nine records are registered, but the hidden one does not become a processor parameter.
    EXPECT_EQ (processor.getParameters().size(), 8);
}

TEST_F (RegistryTest, ChoiceRangeIsReplacedByIndices)
{
    // The fixture gives only three names and a default for this record; the range follows from the
    // number of names, so the last index is 3 - 1 = 2.
    const auto& record = manager.parameters.at ("type");
    EXPECT_FLOAT_EQ (record.range.start, 0.0f);
    EXPECT_FLOAT_EQ (record.range.end, 2.0f);
    EXPECT_FLOAT_EQ (record.range.interval, 1.0f);
    EXPECT_EQ (record.label, "");
    // The registry's copy keeps printing the declared unit.
    EXPECT_EQ (manager.parameters.at ("gain").stringFromValue (3.0f, 0), "3.0dB");
}

TEST_F (RegistryTest, Lookups)
{
    // Access by an unknown id throws, whereas getParam answers with a null pointer. It does the
    // same for the hidden id, which is registered but has no host parameter, so callers of
    // getParam must check the result.
    EXPECT_THROW (manager.getValue ("nope"), std::out_of_range);
    EXPECT_THROW (manager.setValue ("nope", 1.0f), std::out_of_range);
    EXPECT_THROW (manager.beginChangeGesture ("nope"), std::out_of_range);
    EXPECT_THROW (manager.addParameterListener ("nope", nullptr), std::out_of_range);
    EXPECT_EQ (manager.getParam ("nope"), nullptr);
    EXPECT_EQ (manager.getParam ("oversampling"), nullptr);
}

TEST_F (RegistryTest, RealAndNormalisedAccess)
{
    manager.setValue ("gain", 6.2f);
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 6.0f); // snapped to the 0.5 dB interval
    // Out of range input is clamped to the nearest end, here 24. Normalised input is mapped
    // linearly for this record: -24 + 0.25 * 48 = -12.
    manager.setValue ("gain", 100.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 24.0f);
    manager.setNormValue ("gain", 0.25f);
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), -12.0f);
    EXPECT_FLOAT_EQ (manager.getNormalizedValue ("gain"), 0.25f);

    // The hidden value takes the same calls as a host parameter. Its four names give indices 0 to
    // 3, so normalised 1.0 is index 3.
    manager.setNormValue ("oversampling", 1.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 3.0f);
    EXPECT_NEAR (manager.getNormalizedValue ("oversampling"), 1.0f, 1e-6f);
}

// Infinity is not treated as a large number and clamped as 100 is; it is dropped like NaN, for
// host and hidden values and through both setters. The starting values differ from the defaults,
// so a reset to default would fail the test too.
TEST_F (RegistryTest, NonFiniteValuesAreIgnored)
{
    manager.setValue ("gain", 3.0f);
    manager.setValue ("oversampling", 2.0f);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        manager.setValue ("gain", bad);
        manager.setNormValue ("gain", bad);
        manager.setValue ("oversampling", bad);
        manager.setNormValue ("oversampling", bad);
    }
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 3.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 2.0f);
}

TEST_F (RegistryTest, HiddenValueLivesInTheStateTree)
{
    auto& state = manager.valueTreeState->state;
    EXPECT_EQ (state.getType().toString(), "Test_state");
    int hidden = 0;
    // Counting the children, instead of fetching one by name, also shows that the value is not
    // stored twice. The expected 1.0 is the index the fixture gave as default.
    for (auto child : state)
        if (child.hasType ("hidden_param"))
        {
            ++hidden;
            EXPECT_EQ (child["param_name"].toString(), "oversampling");
            EXPECT_DOUBLE_EQ ((double) child["param_val"], 1.0);
        }
    EXPECT_EQ (hidden, 1);

    manager.setValue ("oversampling", 3.0f);
    manager.writeHiddenValuesToState();
    EXPECT_DOUBLE_EQ ((double) state.getChildWithProperty ("param_name", "oversampling")["param_val"], 3.0);

    // Gestures on an internal value do nothing.
    manager.beginChangeGesture ("oversampling");
    manager.endChangeGesture ("oversampling");
}

TEST_F (RegistryTest, PresetBlobAppliesValuesAndKeepsTheLock)
{
    manager.setValue ("gain", 12.0f);
    manager.setValue ("mix", 40.0f);
    manager.setValue ("oversampling", 2.0f);
    manager.writeHiddenValuesToState();
    juce::MemoryBlock blob;
    {
        // The stream must go out of scope before the blob is used: its destructor trims the memory
        // block to the bytes actually written.
        juce::MemoryOutputStream out (blob, false);
        manager.valueTreeState->copyState().writeToStream (out);
    }

    // Every value moves away from what the blob holds, so the checks after loading cannot pass by
    // accident.
    manager.setValue ("gain", -6.0f);
    manager.setValue ("mix", 80.0f);
    manager.setValue ("oversampling", 0.0f);
    // The lock goes on while no audio runs: the audio thread last saw it off.
    manager.setValue ("mix_lock", 1.0f);
    manager.dispatchPendingChanges();
    EXPECT_FLOAT_EQ (manager.getCurrentValue ("mix_lock"), 1.0f);

    ASSERT_TRUE (manager.loadPresetState (blob.getData(), (int) blob.getSize()));
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 12.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("mix"), 40.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 2.0f);
    // The blob was taken while the lock was off, yet the lock stays on, because its record does
    // not follow presets. The mix value, in contrast, does take the blob's 40.
    EXPECT_FLOAT_EQ (manager.getValue ("mix_lock"), 1.0f);
    // The flag stays up after the load has returned and falls only once the pending changes are
    // dispatched.
    EXPECT_TRUE (manager.stateLoadPending.load());
    manager.dispatchPendingChanges();
    EXPECT_FALSE (manager.stateLoadPending.load());
}

TEST_F (RegistryTest, BadPresetBlobsLeaveTheStateAlone)
{
    manager.setValue ("gain", 7.0f);
    // copyState gives an independent tree, so the comparison at the end would notice a change made
    // to the live one.
    const auto before = manager.valueTreeState->copyState();

    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream out (foreign, false);
        juce::ValueTree ("Other_state").writeToStream (out);
    }
    const char garbage[] = "not a value tree at all";
    // A root of the right type claiming 2^31 children in a few bytes.
    juce::MemoryBlock bomb;
    {
        juce::MemoryOutputStream out (bomb, false);
        out.writeString ("Test_state");
        // The stream format has the type name, the property count and then the child count, so
        // this 0 says that the root has no properties.
        out.writeCompressedInt (0);
        out.writeCompressedInt (0x7fffffff);
    }

    EXPECT_FALSE (manager.loadPresetState (nullptr, 0));
    EXPECT_FALSE (manager.loadPresetState (garbage, 1));
    EXPECT_FALSE (manager.loadPresetState (garbage, (int) sizeof (garbage)));
    EXPECT_FALSE (manager.loadPresetState (foreign.getData(), (int) foreign.getSize()));
    EXPECT_FALSE (manager.loadPresetState (bomb.getData(), (int) bomb.getSize()));

    EXPECT_TRUE (manager.valueTreeState->state.isEquivalentTo (before));
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 7.0f);
    // A refused load must also leave both loading flags down, not just the values untouched.
    EXPECT_FALSE (manager.loadingPreset.load());
    EXPECT_FALSE (manager.loadingState.load());
}

TEST_F (RegistryTest, NonFiniteValuesInABlobAreReplaced)
{
    manager.setValue ("gain", 5.0f);
    auto tree = manager.valueTreeState->copyState();
    // Edits the copy only; the live state still holds 5 when the blob is loaded. That 5 is
    // expected to survive, not the default of 0.
    tree.getChildWithProperty ("id", "gain").setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.getChildWithProperty ("param_name", "oversampling")
        .setProperty ("param_val", std::numeric_limits<double>::infinity(), nullptr);
    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        tree.writeToStream (out);
    }
    ASSERT_TRUE (manager.loadPresetState (blob.getData(), (int) blob.getSize()));
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 5.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 1.0f);
}

TEST_F (RegistryTest, UnknownHiddenChildStopsTheScan)
{
    auto tree = manager.valueTreeState->copyState();
    // Runs from the end so that removing a child does not shift the indices still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType ("hidden_param"))
            tree.removeChild (i, nullptr);
    // The unknown name has to come before the known one: the scan ends there, and oversampling
    // stays at 1 although its child says 3.
    tree.appendChild (juce::ValueTree ("hidden_param").setProperty ("param_name", "unknown", nullptr), nullptr);
    tree.appendChild (juce::ValueTree ("hidden_param")
                          .setProperty ("param_name", "oversampling", nullptr)
                          .setProperty ("param_val", 3.0, nullptr),
                      nullptr);
    manager.valueTreeState->replaceState (tree);
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 1.0f);

    auto child = tree.getChildWithProperty ("param_name", "unknown");
    tree.removeChild (child, nullptr);
    // A ValueTree is a handle to a shared node, so the copy gives replaceState a node it has not
    // had before. With the unknown child gone, the same stored 3 is now applied.
    manager.valueTreeState->replaceState (tree.createCopy());
    EXPECT_FLOAT_EQ (manager.getValue ("oversampling"), 3.0f);
}
