/*
 * Drives the eight-line network engine through the same interface as the other reverbs, so a
 * caller can switch algorithms without knowing which one runs.
 */
#pragma once

#include "ReverbAlgo2/ReverbFDN8.h"
#include "ReverbApi.h"

// The plate: the eight-line network pair, modulated at 1 Hz by up to 3 ms.
class ReverbPlate : public ReverbApi
{
public:
    RuduzAvo::ReverbAlgo2::ReverbFDN8 engine;

    // Set at construction so that the limit is in place before init or a size change.
    ReverbPlate() { engine.setRoomSizeLimit ((double) maxSizePercent); }

    void init (float sampleRate) override { engine.init ((double) sampleRate); }
    void process (double& left, double& right) override { engine.process (left, right); }
    void processBlock (double* left, double* right, int numSamples) override { engine.processBlock (left, right, numSamples); }
    void setTime (float seconds) override { engine.setLength ((double) seconds); }
    void setSize (float percent) override { engine.setRoomSize ((double) percent); }
    void setDamp (float hertz) override { engine.setDampHi ((double) hertz); }
    void setDetune (float percent) override
    {
        engine.setDetuneSpeed (1.0);
        // 25 percent gives a depth of 0.75 ms, and 0 gives none.
        engine.setDetuneDepth (3.0 * (double) percent / 100.0);
    }
    void clear() override { engine.clearTail(); }
};
