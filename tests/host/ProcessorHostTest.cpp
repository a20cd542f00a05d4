#include "../processor/ParameterExpectations.h"
#include "../processor/StateBlobCases.h"
#include "PluginHost.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using plugin_host::Format;
using plugin_host::parameterNamed;
using plugin_host::pluginBlobOf;

namespace
{
// Hands the plug-in exactly these bytes, wrapped as each host stores them.
void setPluginBlob (Format format, juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob)
{
    if (format == Format::vst2)
    {
        juce::VSTPluginFormat::setChunkData (&instance, blob.getData(), (int) blob.getSize(), false);
        return;
    }

    juce::MemoryBlock hostState;
    if (format == Format::vst3)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (state, hostState);
    }
    else
    {
        instance.getStateInformation (hostState);
        auto text = hostState.toString();
        const auto open = text.indexOfChar (text.indexOf ("StateString"), '"');
        const auto close = text.indexOfChar (open + 1, '"');
        text = text.replaceSection (open + 1, close - open - 1, blob.toBase64Encoding());
        hostState.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

struct ProcessorHostTest : ::testing::TestWithParam<Format>
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = plugin_host::load (GetParam(), rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        // JUCE's LV2 wrapper reads every input port; LV2 hosts connect them all.
        if (instance != nullptr && GetParam() == Format::lv2)
            instance->enableAllBuses();
        return instance;
    }

    // Runs blocks of the signal through the plug-in, main input on channels 0 and 1.
    static void run (juce::AudioPluginInstance& p, juce::AudioBuffer<float>& buffer, int blocks)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
            p.processBlock (buffer, midi);
    }

    static void setParameter (juce::AudioPluginInstance& p, const char* name, float normalised)
    {
        auto* param = parameterNamed (p, name);
        ASSERT_NE (param, nullptr) << name;
        param->setValueNotifyingHost (normalised);
    }
};
} // namespace

TEST_P (ProcessorHostTest, ParametersInTableOrderWithTheirTexts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();

    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);

    if (GetParam() == Format::lv2)
    {
        // LV2 carries no value texts and no order: JUCE's hosting lists the parameters by
        // symbol, shows plain numbers and adds the port it bypasses with ("Bypass").
        juce::StringArray names;
        for (auto* p : params)
            names.add (p->getName (100));
        EXPECT_EQ (names.size(), (int) expected_parameters::hostParameters.size() + 1);
        for (const auto& row : expected_parameters::hostParameters)
            EXPECT_TRUE (names.contains (row.name)) << row.name;
        EXPECT_TRUE (names.contains ("Bypass"));
        return;
    }

    ASSERT_EQ (params.size(), (int) expected_parameters::hostParameters.size());

    const auto format = GetParam();
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expected_parameters::hostParameters[(size_t) i];
        auto* p = params[i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p->getName (100), row.name);
        // VST 2 has no default values: a fresh instance's values are the defaults.
        const auto defaultValue = format == Format::vst2 ? p->getValue() : p->getDefaultValue();
        EXPECT_EQ (plugin_host::textAt (format, *p, defaultValue), row.defaultText);
        EXPECT_EQ (plugin_host::textAt (format, *p, 0.0f), row.startText);
        EXPECT_EQ (plugin_host::textAt (format, *p, 1.0f), row.endText);

        // A shown text reads back as the value it shows.
        for (const auto position : { 0.0f, 0.25f, 0.5f, 0.8f, 1.0f })
        {
            const auto shown = plugin_host::textAt (format, *p, position);
            EXPECT_EQ (plugin_host::textAt (format, *p, plugin_host::valueForText (format, *plugin, *p, shown)), shown) << position;
        }
    }

    auto* lowCut = parameterNamed (*plugin, "filter_lo_Cut");
    ASSERT_NE (lowCut, nullptr);
    EXPECT_EQ (plugin_host::textAt (format, *lowCut, plugin_host::valueForText (format, *plugin, *lowCut, "2.5khz")), "2.5khz");

    if (format == Format::vst2)
    {
        // The host's bypass call is one FST cannot name, so the plug-in leaves bypassing to the
        // host; the host can still automate "Host Bypass" as a parameter.
        EXPECT_EQ (plugin_host::vst2CanDo (*plugin, "bypass"), -1);
        EXPECT_EQ (plugin->getBypassParameter(), nullptr);
        EXPECT_NE (parameterNamed (*plugin, "Host Bypass"), nullptr);
    }
    else
    {
        auto* bypass = plugin->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getName (100), "Host Bypass");
    }

    // The one program has no list of its own in VST3.
    EXPECT_LE (plugin->getNumPrograms(), 1);
}

TEST_P (ProcessorHostTest, StateRoundTripsAndBadBlobsChangeNothing)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    setParameter (*first, "Drive Amp", 0.61f);
    setParameter (*first, "Reverb Type", 1.0f);
    setParameter (*first, "filter_lo_Cut", 0.3f);
    // The VST3 host hands parameter changes over with the next block.
    first->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (juce::jmax (first->getTotalNumInputChannels(), first->getTotalNumOutputChannels()), 512);
    buffer.clear();
    run (*first, buffer, 2);

    const auto blob = pluginBlobOf (GetParam(), *first);
    const auto tree = juce::ValueTree::readFromData (blob.getData(), blob.getSize());
    ASSERT_TRUE (tree.hasType ("Emberwick_state"));
    EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("id", "drive_amp")["value"], 61.0f);
    EXPECT_FLOAT_EQ ((float) tree.getChildWithProperty ("id", "reverb_type")["value"], 2.0f);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    setPluginBlob (GetParam(), *second, blob);
    EXPECT_EQ (pluginBlobOf (GetParam(), *second), blob);
    if (GetParam() != Format::lv2)
    {
        auto* drive = parameterNamed (*second, "Drive Amp");
        EXPECT_EQ (drive->getCurrentValueAsText(), "61%");
    }

    for (const auto& bad : state_blob_cases::badBlobs (blob))
    {
        SCOPED_TRACE (bad.name);
        setPluginBlob (GetParam(), *second, bad.bytes);
        testing_support::pumpMessages (5);
        EXPECT_EQ (pluginBlobOf (GetParam(), *second), blob);
    }

    // The instance still takes a good blob after all that.
    auto changed = tree.createCopy();
    changed.getChildWithProperty ("id", "Mix").setProperty ("value", 25.0, nullptr);
    setPluginBlob (GetParam(), *second, state_blob_cases::streamOf (changed));
    const auto after = pluginBlobOf (GetParam(), *second);
    EXPECT_FLOAT_EQ ((float) juce::ValueTree::readFromData (after.getData(), after.getSize()).getChildWithProperty ("id", "Mix")["value"], 25.0f);
}

TEST_P (ProcessorHostTest, ConstructionCreatesTheUserPresetFolder)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // The per-user application data folder: ~/.config of the scratch HOME on Linux, the fresh
    // Wine prefix's profile on Windows.
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_TRUE (appData.getChildFile ("Quorlane/Emberwick/Presets/User").isDirectory()) << appData.getFullPathName();
}

namespace
{
// Runs the input through the plug-in on both main channels in blocks of the given size (whole
// blocks only) and returns channel 0; every output sample must be finite.
std::vector<float> renderInBlocks (juce::AudioPluginInstance& plugin, const std::vector<float>& input, int block)
{
    const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto total = (int) input.size();
    std::vector<float> out ((size_t) total);
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;

    for (int start = 0; start + block <= total; start += block)
    {
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + start, block);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                {
                    ADD_FAILURE() << "non-finite output at sample " << start + i << ", channel " << ch;
                    return out;
                }
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + block, out.begin() + start);
    }
    return out;
}

constexpr double sweepRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int sweepBlocks[] = { 1, 2, 3, 17, 64, 511, 1024, 4096 };
} // namespace

TEST_P (ProcessorHostTest, DefaultsPassASineAndEveryRateAndBlockSizeStaysFinite)
{
    for (const auto rate : sweepRates)
    {
        auto plugin = loadPlugin (rate, 512);
        ASSERT_NE (plugin, nullptr);

        for (const int block : sweepBlocks)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block));
            plugin->prepareToPlay (rate, block);
            const auto total = (int) rate / 4;
            const auto out = renderInBlocks (*plugin, testing_support::sine (rate, 1000.0, -6.0, total), block);

            if (block == 512 || block == 1024)
            {
                // The last 100 ms, whole periods of 1 kHz.
                const int length = (int) rate / 10;
                const int from = (total / block) * block - length;
                EXPECT_NEAR (testing_support::magnitudeDb (out.data() + from, length, rate, 1000.0), -6.0, 0.1);
            }
        }
        plugin->releaseResources();
    }
}

// The same sweep with every stage working: the three drives, the reverb (each algorithm and
// each position in turn), the ducker, both colour shelves and a part-dry mix. Short renders:
// 60 ms of a 1 kHz tone, then 40 ms of silence, in which every sample stays finite and
// bounded, the drives' harmonics are there while the tone plays and the reverb still rings
// after it. Prepared for blocks of 1 to 3 samples, the diffusion convolution works in
// partitions of that size and costs about a millisecond per sample at the high rates, so those
// renders are 480 samples of tone, checked for finite, bounded output only.
TEST_P (ProcessorHostTest, EveryStageOnStaysFiniteAtEveryRateAndBlockSize)
{
    int setting = 0;
    for (const auto rate : sweepRates)
    {
        auto plugin = loadPlugin (rate, 512);
        ASSERT_NE (plugin, nullptr);
        const float reverbType = (float) (setting % 3) / 2.0f;
        const float position = (float) (setting % 4) / 3.0f;
        ++setting;

        for (const int block : sweepBlocks)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, block " + juce::String (block) + ", reverb type "
                          + juce::String (reverbType) + ", position " + juce::String (position));
            plugin->prepareToPlay (rate, block);
            // Set after preparing: JUCE's LV2 hosting re-creates the plug-in there.
            for (const auto& [name, value] : { std::pair<const char*, float> { "Drive Pedal", 0.5f }, { "Drive Amp", 0.5f },
                                               { "Drive Desk", 0.5f }, { "Reverb Blend", 0.5f }, { "Reverb Type", reverbType },
                                               { "Distortion Position", position }, { "Sidechain Duck", 0.5f },
                                               { "color_lo_shelve", 0.75f }, { "color_hi_shelve", 0.25f }, { "mix", 0.8f } })
                setParameter (*plugin, name, value);

            const bool tiny = block < 17;
            const int toneLength = tiny ? 480 : (int) (0.06 * rate);
            auto input = testing_support::sine (rate, 1000.0, -6.0, toneLength);
            if (! tiny)
                input.resize ((size_t) (0.1 * rate), 0.0f);
            const auto out = renderInBlocks (*plugin, input, block);
            if (HasFailure())
                return;

            const auto largest = std::abs (*std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));
            EXPECT_LT (largest, 4.0f);
            if (tiny)
                continue;

            // The last 20 ms of the tone: the drives put the third harmonic about 20 dB under the
            // tone (with the drives and the reverb off it stays below -70 dB).
            const int window = (int) (0.02 * rate);
            const auto* toneEnd = out.data() + toneLength - window;
            EXPECT_GT (testing_support::magnitudeDb (toneEnd, window, rate, 3000.0)
                           - testing_support::magnitudeDb (toneEnd, window, rate, 1000.0), -40.0) << "no distortion";

            // The last 10 ms of the silence that whole blocks reach: about -20 dB of reverb
            // (below -60 dB without it).
            const int processed = ((int) out.size() / block) * block;
            const int tail = (int) (0.01 * rate);
            if (processed - tail > toneLength)
                EXPECT_GT (testing_support::rmsDb (out.data() + processed - tail, tail), -40.0) << "no reverb tail";
        }
        plugin->releaseResources();
    }
}

TEST_P (ProcessorHostTest, BypassAndPowerOffPassTheInputOnceTheRampHasRun)
{
    const double rate = 48000.0;
    const int block = 480;
    const int ramp = (int) std::floor (0.035 * rate);

    for (const char* name : { "Host Bypass", "Power" })
    {
        SCOPED_TRACE (name);
        auto plugin = loadPlugin (rate, block);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, block);
        const int channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        setParameter (*plugin, "Drive Pedal", 1.0f);
        setParameter (*plugin, "Reverb Blend", 0.5f);
        setParameter (*plugin, "Input Gain", 0.75f);

        juce::Random random (7);
        juce::AudioBuffer<float> buffer (channels, block), input (2, block);
        juce::MidiBuffer midi;
        auto fill = [&]
        {
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                {
                    const auto s = random.nextFloat() - 0.5f;
                    buffer.setSample (ch, i, s);
                    input.setSample (ch, i, s);
                }
        };
        for (int i = 0; i < 10; ++i)
        {
            fill();
            plugin->processBlock (buffer, midi);
        }

        // LV2 hosts bypass through the plug-in's "enabled" port, which JUCE's LV2 wrapper ties
        // to the bypass parameter and JUCE's hosting shows as "Bypass".
        const bool isPower = std::string (name) == "Power";
        setParameter (*plugin, ! isPower && GetParam() == Format::lv2 ? "Bypass" : name, isPower ? 0.0f : 1.0f);
        int processed = 0;
        float largestDifferenceAfterRamp = 0.0f;
        for (int i = 0; i < 12; ++i, processed += block)
        {
            fill();
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int s = 0; s < block; ++s)
                    if (processed + s >= ramp)
                        largestDifferenceAfterRamp = juce::jmax (largestDifferenceAfterRamp,
                                                                 std::abs (buffer.getSample (ch, s) - input.getSample (ch, s)));
        }
        EXPECT_EQ (largestDifferenceAfterRamp, 0.0f);
    }
}

TEST_P (ProcessorHostTest, SideChainDucksWhenTheKeyIsOn)
{
    const double rate = 48000.0;
    const int block = 480;
    for (const bool keyOn : { false, true })
        for (const bool sidechainPlays : { false, true })
        {
            SCOPED_TRACE (juce::String (keyOn ? "key on" : "key off") + (sidechainPlays ? ", side-chain plays" : ", side-chain silent"));
            auto plugin = loadPlugin (rate, block);
            ASSERT_NE (plugin, nullptr);
            plugin->enableAllBuses();
            plugin->prepareToPlay (rate, block);
            ASSERT_EQ (plugin->getTotalNumInputChannels(), 4);
            // JUCE's LV2 hosting re-creates the plug-in in prepareToPlay and restores its state:
            // these changes reach it with the first block, while it swaps the restored tree in.
            setParameter (*plugin, "Sidechain Key", keyOn ? 1.0f : 0.0f);
            setParameter (*plugin, "Sidechain Duck", 1.0f);

            juce::AudioBuffer<float> buffer (4, block);
            juce::MidiBuffer midi;
            const int blocks = 50;
            const auto main = testing_support::sine (rate, 1000.0, -6.0, blocks * block);
            const auto key = testing_support::sine (rate, 300.0, 0.0, blocks * block);
            for (int b = 0; b < blocks; ++b)
            {
                buffer.clear();
                for (int ch = 0; ch < 2; ++ch)
                {
                    buffer.copyFrom (ch, 0, main.data() + b * block, block);
                    if (sidechainPlays)
                        buffer.copyFrom (ch + 2, 0, key.data() + b * block, block);
                }
                plugin->processBlock (buffer, midi);
            }

            const auto level = testing_support::magnitudeDb (buffer.getReadPointer (0), block, rate, 1000.0);
            if (keyOn && sidechainPlays)
                EXPECT_LT (level, -12.0);
            else if (keyOn)
                EXPECT_NEAR (level, -6.0, 0.1);
            else
                EXPECT_LT (level, -12.0); // the ducker follows the plug-in's own input instead
        }
}

// JUCE's LV2 hosting offers only the bundle's declared layout, and VST3 expresses a disabled main
// bus as bus activation rather than a layout: the rule is checked through VST3 layouts here.
TEST (ProcessorHostLayouts, Vst3AcceptsTheLayoutRule)
{
    juce::String error;
    auto plugin = plugin_host::load (Format::vst3, 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_EQ (plugin->getBusCount (true), 2);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },         { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },       { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::createLCR(), Set::createLCR(), false },
    };
    for (const auto& c : cases)
        for (const auto& sidechain : { Set::disabled(), Set::mono(), Set::stereo() })
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses = { c.in, sidechain };
            layout.outputBuses = { c.out };
            EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
                << c.in.getDescription() << " -> " << c.out.getDescription() << " with " << sidechain.getDescription();
        }
}

INSTANTIATE_TEST_SUITE_P (Formats, ProcessorHostTest, ::testing::ValuesIn (plugin_host::hostedFormats()),
                          [] (const auto& info) { return std::string (plugin_host::formatName (info.param)); });
