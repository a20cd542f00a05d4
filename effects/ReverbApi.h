#pragma once

// One of the reverb section's interchangeable stereo algorithms.
class ReverbApi
{
public:
    // The section sends half its size parameter: the algorithms hold sizes to this and size
    // their memories for it.
    static constexpr float maxSizePercent = 50.0f;

    virtual ~ReverbApi() = default;

    virtual void init (float sampleRate) = 0;
    virtual void process (double& left, double& right) = 0;
    // The same as process on each pair of samples in turn, in place.
    virtual void processBlock (double* left, double* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            process (left[i], right[i]);
    }
    virtual void setTime (float seconds) = 0;
    virtual void setSize (float percent) = 0;
    virtual void setDamp (float hertz) = 0;
    virtual void setDetune (float percent) = 0;
    // Silences the tail; settings, indices and LFO phases stay.
    virtual void clear() = 0;
};
