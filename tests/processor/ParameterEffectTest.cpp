// Every parameter set the way a host sets it, and what it does to the effects: the setting it
// gives the stage, or its measured consequence (a level, a cut-off, a passed-through block).
// The expected values are the declared ones in each stage's own terms, never the mapping again.

#include "ChainScenes.h"
#include "PluginProcessor.h"
#include "ReverbHall.h"
#include "ReverbPlate.h"
#include "ReverbSpring.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using testing_support::magnitudeDb;

constexpr double rate = 48000.0;
constexpr int block = 512;

// A processor as a host runs it: stereo in and out, no side-chain, 48 kHz, 512-sample blocks,
// its first block (the declared defaults) already processed.
class Probe
{
public:
    Probe()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
        layout.outputBuses = { juce::AudioChannelSet::stereo() };
        EXPECT_TRUE (processor->setBusesLayout (layout));
        processor->prepareToPlay (rate, block);
        runSilence (block);
    }

    // Through the host's parameter when it has one, else (the internal value) the registry.
    void set (const std::string& id, float value)
    {
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == juce::String (id))
            {
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                return;
            }
        processor->parameterManager.setValue (id, value);
    }

    // Processes io (two channels) in place, block by block.
    void run (std::vector<std::vector<float>>& io)
    {
        const int total = (int) io[0].size();
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            const int n = std::min (block, total - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, io[(size_t) c].data() + start, n);
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                std::memcpy (io[(size_t) c].data() + start, buffer.getReadPointer (c), (size_t) n * sizeof (float));
        }
    }

    void runSilence (int frames)
    {
        std::vector<std::vector<float>> quiet (2, std::vector<float> ((size_t) frames, 0.0f));
        run (quiet);
    }

    // Gain in dB of a -20 dBFS sine on both channels, measured once every ramp has ended.
    double gainDb (double frequency)
    {
        const int settle = (int) (0.3 * rate);
        const int measure = (int) (0.5 * rate);
        const auto tone = testing_support::sine (rate, frequency, -20.0, settle + measure);
        std::vector<std::vector<float>> io { tone, tone };
        run (io);
        const double left = magnitudeDb (io[0].data() + settle, measure, rate, frequency);
        const double right = magnitudeDb (io[1].data() + settle, measure, rate, frequency);
        EXPECT_NEAR (left, right, 1.0e-3) << frequency << " Hz";
        return left + 20.0;
    }

    Effect& chain() { return processor->effectChain; }
    EmberReverb& reverb() { return processor->effectChain.reverb; }
    ReverbPlate& plate() { return dynamic_cast<ReverbPlate&> (reverb().getAlgorithm (0)); }
    ReverbHall& hall() { return dynamic_cast<ReverbHall&> (reverb().getAlgorithm (1)); }
    ReverbSpring& spring() { return dynamic_cast<ReverbSpring&> (reverb().getAlgorithm (2)); }

private:
    std::unique_ptr<OndrixAudioProcessor> processor = std::make_unique<OndrixAudioProcessor>();
};

std::vector<std::vector<float>> noise (int frames, unsigned seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) frames));
    for (auto& channel : out)
        for (auto& x : channel)
            x = 0.2f * (2.0f * random.nextFloat() - 1.0f);
    return out;
}

// Past the first fade of everything off after the defaults, a block leaves exactly as it came.
void passesUnchanged (Probe& p)
{
    p.runSilence ((int) (0.1 * rate));
    const auto input = noise (block, 3);
    auto io = input;
    p.run (io);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (io[c].data(), input[c].data(), (size_t) block * sizeof (float))) << "channel " << c;
    EXPECT_FALSE (p.chain().getIsPowered());
}

// The same noise through this processor and through one at the defaults gives the same output.
void soundsAsTheDefaults (Probe& p)
{
    Probe defaults;
    defaults.runSilence (block); // as the row's processor ran after its change
    auto a = noise ((int) (0.3 * rate), 4);
    auto b = a;
    p.run (a);
    defaults.run (b);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (a[c].data(), b[c].data(), a[c].size() * sizeof (float))) << "channel " << c;
}

void toneFilter (const BiquadFilter& f, double db)
{
    EXPECT_NEAR (f.getGainDb(), db, 1.0e-6);
    EXPECT_TRUE (f.getIsPowered());
}

double gainDbOf (const DriveGain& g) { return (double) g.processor.getGainDecibels(); }

struct Row
{
    const char* id;
    float value;
    std::vector<std::pair<const char*, float>> first; // set before, where the consequence needs them
    std::function<void (Probe&)> check;
};

// Where the declared numbers are levels or frequencies they are measured; else the setting the
// stage holds is compared with the declared one.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table {
        { "power", 0.0f, {}, passesUnchanged },
        { "host_bypass", 1.0f, {}, passesUnchanged },
        { "input_gain", 6.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (1000.0), 6.0, 0.02);
              EXPECT_NEAR (p.chain().inputGain.processor.getGainDecibels(), 6.0, 1.0e-4);
          } },
        { "output_gain", -6.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (1000.0), -6.0, 0.02);
              EXPECT_NEAR (p.chain().outputGain.processor.getGainDecibels(), -6.0, 1.0e-4);
          } },
        { "oversampling", 3.0f, {}, soundsAsTheDefaults },
        { "duck_key", 1.0f, {}, [] (Probe& p) { EXPECT_TRUE (p.chain().useSidechainKey); } },
        // Second-order Butterworth cascades: -3.01 dB at the cut-off; the reverb's copies follow.
        { "Filter Lo Cut", 500.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (500.0), -3.01, 0.05);
              EXPECT_NEAR (p.reverb().getLoCut().getFrequency(), 500.0, 0.01);
          } },
        { "Filter Hi Cut", 2000.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (2000.0), -3.01, 0.05);
              EXPECT_NEAR (p.reverb().getHiCut().getFrequency(), 2000.0, 0.01);
          } },
        { "sidechain_duck", 50.0f, {}, [] (Probe& p) { EXPECT_FLOAT_EQ (p.chain().compressor.getThreshold(), -18.0f); } },
        { "distortion_pos", 0.0f, {}, [] (Probe& p) { EXPECT_EQ (p.chain().reverbPosition, Effect::beforePedal); } },
        { "Color Lo Shelve", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().colorLoShelf, 6.0); } },
        { "Color Hi Shelve", -6.0f, {}, [] (Probe& p) { toneFilter (p.chain().colorHiShelf, -6.0); } },
        { "Mix", 40.0f, {}, [] (Probe& p) { EXPECT_DOUBLE_EQ (p.chain().getMixPercent(), 40.0); } },
        { "mix_lock", 1.0f, {}, soundsAsTheDefaults },
        { "power_color_hi", 0.0f, {}, [] (Probe& p)
          {
              EXPECT_DOUBLE_EQ (p.chain().colorHiShelf.getMixPercent(), 0.0);
              EXPECT_DOUBLE_EQ (p.chain().colorLoShelf.getMixPercent(), 100.0);
          } },
        { "power_color_lo", 0.0f, {}, [] (Probe& p)
          {
              EXPECT_DOUBLE_EQ (p.chain().colorLoShelf.getMixPercent(), 0.0);
              EXPECT_DOUBLE_EQ (p.chain().colorHiShelf.getMixPercent(), 100.0);
          } },
        { "reverb_type", 2.0f, {}, [] (Probe& p) { EXPECT_EQ (p.reverb().getReverbType(), 2); } },
        { "reverb_time", 2.0f, {}, [] (Probe& p)
          {
              EXPECT_DOUBLE_EQ (p.plate().engine.lengthMs, 2000.0);
              EXPECT_DOUBLE_EQ (p.hall().engine.length, 2.0);
              EXPECT_DOUBLE_EQ (p.spring().decayTimeMs, 2000.0);
          } },
        // 80 % reaches the algorithms as 40 %: a scale of 0.2 x 25^0.4.
        { "reverb_size", 80.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.plate().engine.roomSizeScale, 0.72477966, 1.0e-7);
              EXPECT_NEAR (p.hall().engine.roomSize, 40.0, 1.0e-6);
              EXPECT_NEAR (p.spring().sizeScale, 0.72477966, 1.0e-7);
          } },
        // 50 %: a response of 0.55 s, 26400 samples at 48 kHz, taken up by the next wet block.
        { "reverb_diffuse", 50.0f, { { "reverb_blend", 100.0f } }, [] (Probe& p)
          {
              EXPECT_TRUE (testing_support::pumpUntil ([&] {
                  p.runSilence (block);
                  return p.reverb().getDiffusionIrSize() == 26400;
              }, 5000)) << p.reverb().getDiffusionIrSize();
          } },
        // 40 %: 1.2 ms at 1 Hz on the plate and the hall, 0.6 ms at 10 Hz on the spring.
        { "reverb_detune", 40.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.plate().engine.getDetuneDepthMs(), 1.2, 1.0e-6);
              EXPECT_DOUBLE_EQ (p.plate().engine.getDetuneFrequency(), 1.0);
              for (const auto* bank : { &p.hall().engine.leftStages, &p.hall().engine.rightStages })
                  for (const auto& stage : *bank)
                  {
                      EXPECT_NEAR (stage.allPassA.depthMs, 1.2, 1.0e-6);
                      EXPECT_NEAR (stage.allPassB.depthMs, 1.2, 1.0e-6);
                      EXPECT_DOUBLE_EQ (stage.allPassA.lfo.lfoFrequency, 1.0);
                  }
              for (const auto& d : p.spring().detunes)
              {
                  EXPECT_NEAR (d.depthMs, 0.6, 1.0e-6);
                  EXPECT_DOUBLE_EQ (d.lfo.lfoFrequency, 10.0);
              }
          } },
        { "reverb_damp", 2000.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.plate().engine.getDampHi(), 2000.0, 0.01);
              for (const auto* bank : { &p.hall().engine.leftStages, &p.hall().engine.rightStages })
                  for (const auto& stage : *bank)
                      EXPECT_NEAR (stage.lowPass.frequency, 2000.0, 0.01);
              for (const auto& comb : p.spring().combs)
                  EXPECT_NEAR (comb.lowPass.frequency, 2000.0, 0.01);
          } },
        // Width 0 makes the reverb mono: with the reverb alone (blend 100) both channels carry
        // (L + R) / 2 once the width's glide has ended.
        { "reverb_width", 0.0f, { { "reverb_blend", 100.0f } }, [] (Probe& p)
          {
              p.runSilence ((int) rate);
              auto io = noise ((int) (0.5 * rate), 5);
              p.run (io);
              double side = 0.0, sum = 0.0;
              for (size_t i = 0; i < io[0].size(); ++i)
              {
                  side += std::pow ((double) io[0][i] - io[1][i], 2.0);
                  sum += std::pow ((double) io[0][i] + io[1][i], 2.0);
              }
              EXPECT_LT (10.0 * std::log10 (side / sum), -80.0);
          } },
        { "reverb_blend", 60.0f, {}, [] (Probe& p) { EXPECT_DOUBLE_EQ (p.reverb().getMixPercent(), 60.0); } },
        // 40 ms at 48 kHz.
        { "reverb_predelay", 40.0f, {}, [] (Probe& p) { EXPECT_FLOAT_EQ (p.reverb().getPreDelaySamples(), 1920.0f); } },
        { "power_verb", 0.0f, {}, [] (Probe& p) { EXPECT_FALSE (p.reverb().getIsPowered()); } },
        { "drive_filt_active", 0.0f, {}, [] (Probe& p)
          {
              EXPECT_FALSE (p.chain().loCut.getIsPowered());
              EXPECT_FALSE (p.chain().hiCut.getIsPowered());
              EXPECT_TRUE (p.reverb().getLoCut().getIsPowered());
              EXPECT_TRUE (p.reverb().getHiCut().getIsPowered());
          } },
        // Full drive: 72 dB in, -14.4 dB of compensation, the stage wet.
        { "drive_pedal", 100.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (gainDbOf (p.chain().pedal.driveGain), 72.0, 1.0e-4);
              EXPECT_NEAR (gainDbOf (p.chain().pedal.levelGain), -14.4, 1.0e-4);
              EXPECT_DOUBLE_EQ (p.chain().pedal.getMixPercent(), 100.0);
          } },
        { "lo_gain_pedal", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().pedal.lowBand, 6.0); } },
        { "hi_gain_pedal", -6.0f, {}, [] (Probe& p)
          {
              toneFilter (p.chain().pedal.midBandLow, -6.0);
              toneFilter (p.chain().pedal.midBandHigh, -6.0);
          } },
        // A make-up gain applies after the stage's mix, so also with the stage dry at no drive.
        { "gain_pedal", 6.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (1000.0), 6.0, 0.02);
              EXPECT_NEAR (gainDbOf (p.chain().pedal.outputGain), 6.0, 1.0e-4);
          } },
        { "power_pedal", 0.0f, {}, [] (Probe& p) { EXPECT_FALSE (p.chain().pedal.getIsPowered()); } },
        // Full drive: 36 dB into each of the two triode stages, -4.8 dB of compensation.
        { "drive_amp", 100.0f, {}, [] (Probe& p)
          {
              for (const auto& smoother : p.chain().amp.driveSmoothers)
                  EXPECT_NEAR (smoother.getTargetValue(), 63.095734f, 1.0e-4f);
              EXPECT_NEAR (gainDbOf (p.chain().amp.levelGain), -4.8, 1.0e-4);
              EXPECT_DOUBLE_EQ (p.chain().amp.getMixPercent(), 100.0);
          } },
        { "lo_gain_amp", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().amp.eqLow, 6.0); } },
        { "mid_gain_amp", -6.0f, {}, [] (Probe& p) { toneFilter (p.chain().amp.eqMid, -6.0); } },
        { "hi_gain_amp", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().amp.eqHighMid, 6.0); } },
        { "presence_gain_amp", -6.0f, {}, [] (Probe& p) { toneFilter (p.chain().amp.eqHighShelf, -6.0); } },
        { "gain_amp", 6.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (1000.0), 6.0, 0.02);
              EXPECT_NEAR (gainDbOf (p.chain().amp.outputGain), 6.0, 1.0e-4);
          } },
        { "power_amp", 0.0f, {}, [] (Probe& p) { EXPECT_FALSE (p.chain().amp.getIsPowered()); } },
        { "cab_ir", 0.0f, {}, [] (Probe& p)
          {
              EXPECT_FALSE (p.chain().amp.cabinet.getIsPowered());
              EXPECT_TRUE (p.chain().amp.getIsPowered());
          } },
        // Full drive: 60 dB in, -20 dB of compensation.
        { "drive_desk", 100.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (gainDbOf (p.chain().desk.driveGain), 60.0, 1.0e-4);
              EXPECT_NEAR (gainDbOf (p.chain().desk.levelGain), -20.0, 1.0e-4);
              EXPECT_DOUBLE_EQ (p.chain().desk.getMixPercent(), 100.0);
          } },
        { "lo_gain_desk", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().desk.lowShelf, 6.0); } },
        { "mid_freq_desk", 1000.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.chain().desk.midPeak.getFrequency(), 1000.0, 0.01);
              EXPECT_FALSE (p.chain().desk.midPeak.getIsPowered()); // still at 0 dB
          } },
        { "mid_gain_desk", -6.0f, {}, [] (Probe& p) { toneFilter (p.chain().desk.midPeak, -6.0); } },
        { "hi_gain_desk", 6.0f, {}, [] (Probe& p) { toneFilter (p.chain().desk.highShelf, 6.0); } },
        { "gain_desk", 6.0f, {}, [] (Probe& p)
          {
              EXPECT_NEAR (p.gainDb (1000.0), 6.0, 0.02);
              EXPECT_NEAR (gainDbOf (p.chain().desk.outputGain), 6.0, 1.0e-4);
          } },
        { "power_desk", 0.0f, {}, [] (Probe& p) { EXPECT_FALSE (p.chain().desk.getIsPowered()); } },
    };
    return table;
}
} // namespace

TEST (ParameterEffect, TheTableHasOneRowPerParameter)
{
    OndrixAudioProcessor processor;
    std::set<std::string> declared { "oversampling" };
    for (auto* parameter : processor.getParameters())
        declared.insert (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID().toStdString());
    ASSERT_EQ (declared.size(), 47u);

    std::set<std::string> covered;
    for (const auto& row : rows())
        EXPECT_TRUE (covered.insert (row.id).second) << "two rows for " << row.id;
    EXPECT_EQ (covered, declared);
}

TEST (ParameterEffect, EachParameterSetsItsEffectAsDeclared)
{
    for (const auto& row : rows())
    {
        SCOPED_TRACE (row.id);
        Probe p;
        for (const auto& [id, value] : row.first)
            p.set (id, value);
        p.set (row.id, row.value);
        p.runSilence (block);
        row.check (p);
    }
}

// The chain's own tests, its benchmark and its pins start from chain_scenes::applyDefaults:
// a chain set that way sounds, bit for bit, as the processor at its declared defaults.
TEST (ParameterEffect, TheChainTestsDefaultsAreTheDeclaredOnes)
{
    Probe processor;
    Effect chain;
    ChainControls controls { chain };
    chain.prepare ({ rate, (juce::uint32) block, 2 });
    chain_scenes::applyDefaults (controls);

    // Silence first, so every first fade has ended; the probe has had one block of it already.
    const int warmUp = (int) (0.2 * rate);
    auto io = noise (warmUp + (int) (0.3 * rate), 6);
    for (auto& channel : io)
        std::fill (channel.begin(), channel.begin() + warmUp, 0.0f);
    auto expected = io;
    processor.run (expected);

    std::vector<std::vector<float>> quiet (2, std::vector<float> ((size_t) block));
    juce::AudioBuffer<float> noSidechain;
    auto process = [&] (float* const* data, int n)
    {
        juce::ScopedNoDenormals noDenormals;
        chain.sidechainBuffer = &noSidechain;
        chain.process (data, 2, n);
        chain.sidechainBuffer = nullptr;
    };
    float* silent[] = { quiet[0].data(), quiet[1].data() };
    process (silent, block);
    for (int start = 0; start < (int) io[0].size(); start += block)
    {
        float* data[] = { io[0].data() + start, io[1].data() + start };
        process (data, std::min (block, (int) io[0].size() - start));
    }
    // The host keeps a frequency in its range's normalised form, so 20 kHz comes back off by
    // rounding and the two differ in the last bits; a default set otherwise differs by far
    // more (only defaults heard at the defaults can show here: the drives and the reverb are dry).
    for (size_t c = 0; c < 2; ++c)
    {
        double peak = 0.0, worst = 0.0;
        for (size_t i = (size_t) warmUp; i < io[c].size(); ++i)
        {
            peak = std::max (peak, (double) std::abs (expected[c][i]));
            worst = std::max (worst, (double) std::abs (io[c][i] - expected[c][i]));
        }
        ASSERT_GT (peak, 0.0);
        EXPECT_LT (testing_support::gainToDb (std::max (worst, 1.0e-30) / peak), -120.0) << "channel " << c;
    }
}
