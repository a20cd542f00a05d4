/*
 * Fits an all-pass loop engine to the common reverb interface by forwarding the calls and widening
 * float settings to double.
 */
#pragma once

#include "ReverbAlgo2/ReverbAPL.h"
#include "ReverbApi.h"

// The hall: the crossed all-pass loops, modulated at 1 Hz by up to 3 ms.
class ReverbHall : public ReverbApi
{
public:
    RuduzAvo::ReverbAlgo2::ReverbAPL engine;

    ReverbHall();

    void init (float sampleRate) override { engine.init ((double) sampleRate); }
    void process (double& left, double& right) override { engine.process (left, right); }
    // Replaces the base class loop, which would make one virtual process call per sample.
    void processBlock (double* left, double* right, int numSamples) override { engine.processBlock (left, right, numSamples); }
    void setTime (float seconds) override { engine.setLength ((double) seconds); }
    void setSize (float percent) override { engine.setRoomSize ((double) percent); }
    void setDamp (float hertz) override { engine.setDampHi ((double) hertz); }
    void setDetune (float percent) override
    {
        engine.setDetuneSpeed (1.0);
        // Depth in ms, proportional to the percentage: 50 gives 3 * 50 / 100 = 1.5.
        engine.setDetuneDepth (3.0 * (double) percent / 100.0);
    }
    void clear() override { engine.clearTail(); }
};
