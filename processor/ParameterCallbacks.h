#pragma once

class OndrixAudioProcessor;

/** Gives every parameter record of the processor its onChange, which hands the value, in the
    parameter's own units, to the processor's ChainControls. The callbacks run on the audio
    thread at the start of a block. */
struct ParameterCallbacks
{
    static void install (OndrixAudioProcessor& processor);
};
