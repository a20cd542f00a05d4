#pragma once

class OndrixAudioProcessor;

/** Gives every parameter record of the processor its onChange: what a new value does to the
    effect chain. The callbacks run on the audio thread at the start of a block. */
struct ParameterCallbacks
{
    static void install (OndrixAudioProcessor& processor);
};
