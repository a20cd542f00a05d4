/*
 * Holds the expected host parameters as a constant table, written out by hand so that a test can
 * compare the processor with something independent of its own declarations. The position in the
 * array is the host's index, so a moved row counts as a difference just like a changed text.
 */
#pragma once

#include <array>

// The host's parameter list as it must be, in order: id, name, default (real units), the text
// of the default, and the texts at the two ends of the range.
namespace expected_parameters
{
// One parameter as the host sees it. The texts are compared exactly, including case, sign and
// unit.
struct Row
{
    const char* id;
    const char* name;
    // In the parameter's own units, not 0 to 1. Switches use 0 and 1, and choices use the index
    // from zero: 3 for distortion_pos reads "Position 4".
    float defaultValue;
    const char* defaultText;
    // The texts at the normalised positions 0 and 1. For a choice these are the first and last
    // names, as with "Plate" and "Spring" for reverb_type, whose default is "Hall" between them.
    const char* startText;
    const char* endText;
};

// The size is spelled out: a row too many does not compile, but a row too few leaves a last entry
// with null texts, so change the number along with the rows. Ids and names do not follow one style
// ("Filter Lo Cut" is an id, "filter_lo_Cut" its name), so keep each in its own column. Being
// inline, the table is one object however many sources include it.
inline constexpr std::array<Row, 46> hostParameters { {
    { "power", "Power", 1.0f, "On", "Off", "On" },
    { "host_bypass", "Host Bypass", 0.0f, "Off", "Off", "On" },
    { "input_gain", "Input Gain", 0.0f, "0.0dB", "-24.0dB", "+24.0dB" },
    { "output_gain", "Output Gain", 0.0f, "0.0dB", "-24.0dB", "+24.0dB" },
    { "duck_key", "Sidechain Key", 0.0f, "Off", "Off", "On" },
    { "Filter Lo Cut", "filter_lo_Cut", 20.0f, "20hz", "20hz", "20.0khz" },
    { "Filter Hi Cut", "filter_hi_cut", 20000.0f, "20.0khz", "20hz", "20.0khz" },
    { "sidechain_duck", "Sidechain Duck", 0.0f, "0%", "0%", "100%" },
    { "distortion_pos", "Distortion Position", 3.0f, "Position 4", "Position 1", "Position 4" },
    { "Color Lo Shelve", "color_lo_shelve", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "Color Hi Shelve", "color_hi_shelve", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "Mix", "mix", 100.0f, "100%", "0%", "100%" },
    { "mix_lock", "Mix Lock", 0.0f, "Off", "Off", "On" },
    { "power_color_hi", "Color Hi Power", 1.0f, "On", "Off", "On" },
    { "power_color_lo", "Color Lo Power", 1.0f, "On", "Off", "On" },
    { "reverb_type", "Reverb Type", 1.0f, "Hall", "Plate", "Spring" },
    { "reverb_time", "Reverb Time", 5.0f, "5.0s", "0.1s", "25.0s" },
    { "reverb_size", "Reverb Size", 50.0f, "50%", "0%", "100%" },
    { "reverb_diffuse", "Reverb Diffuse", 100.0f, "100%", "0%", "100%" },
    { "reverb_detune", "Reverb Detune", 5.0f, "5%", "0%", "100%" },
    { "reverb_damp", "Reverb Damp", 10000.0f, "10.0khz", "20hz", "20.0khz" },
    { "reverb_width", "Reverb Width", 100.0f, "100%", "0%", "100%" },
    { "reverb_blend", "Reverb Blend", 0.0f, "0%", "0%", "100%" },
    { "reverb_predelay", "Reverb Pre Delay", 10.0f, "10ms", "0ms", "100ms" },
    { "power_verb", "Reverb Power", 1.0f, "On", "Off", "On" },
    { "drive_filt_active", "Drive Filters Active", 1.0f, "On", "Off", "On" },
    { "drive_pedal", "Drive Pedal", 0.0f, "0%", "0%", "100%" },
    { "lo_gain_pedal", "Lo Gain Pedal", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "hi_gain_pedal", "Hi Gain Pedal", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "gain_pedal", "Make-Up Gain Pedal", 0.0f, "0.0dB", "-24.0dB", "+24.0dB" },
    { "power_pedal", "Pedal Power", 1.0f, "On", "Off", "On" },
    { "drive_amp", "Drive Amp", 0.0f, "0%", "0%", "100%" },
    { "lo_gain_amp", "Lo Gain Amp", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "mid_gain_amp", "Mid Gain Amp", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "hi_gain_amp", "Hi Gain Amp", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "presence_gain_amp", "Presence Gain Amp", 0.0f, "0.0dB", "-12.0dB", "+12.0dB" },
    { "gain_amp", "Make-Up Gain Amp", 0.0f, "0.0dB", "-24.0dB", "+24.0dB" },
    { "power_amp", "Amp Power", 1.0f, "On", "Off", "On" },
    { "cab_ir", "Cab IR Enabled", 1.0f, "On", "Off", "On" },
    { "drive_desk", "Drive Desk", 0.0f, "0%", "0%", "100%" },
    { "lo_gain_desk", "Lo Gain Desk", 0.0f, "0.0dB", "-15.0dB", "+15.0dB" },
    { "mid_freq_desk", "Mid Freq Desk", 480.0f, "480hz", "330hz", "6.5khz" },
    { "mid_gain_desk", "Mid Gain Desk", 0.0f, "0.0dB", "-15.0dB", "+15.0dB" },
    { "hi_gain_desk", "Hi Gain Desk", 0.0f, "0.0dB", "-15.0dB", "+15.0dB" },
    { "gain_desk", "Gain Desk", 0.0f, "0.0dB", "-24.0dB", "+24.0dB" },
    { "power_desk", "Desk Power", 1.0f, "On", "Off", "On" },
} };
} // namespace expected_parameters
