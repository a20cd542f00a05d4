/*
 * Lets a caller prepare, tune and run a reverb engine one stereo sample at a time without knowing
 * its concrete class.
 */
#pragma once

namespace RuduzAvo::ReverbAlgo2
{
// Interface of the plate engine.
class ReverbApi
{
public:
    virtual void init (double sampleRate) = 0;
    virtual void process (double& left, double& right) = 0;
    virtual void setLength (double seconds) = 0;
    virtual void setRoomSize (double percent) = 0;
    virtual void setRoomSizeSmoothing (double ms) = 0;
    virtual void setDampHi (double hertz) = 0;
    virtual void setDampLo (double hertz) = 0;
    virtual void setDetuneDepth (double ms) = 0;
    virtual void setDetuneSpeed (double hertz) = 0;
    virtual void setDrive (double percent) = 0;

protected:
    // Protected and non-virtual, so deleting through a ReverbApi pointer does not compile; owners
    // must hold the concrete engine.
    ~ReverbApi() = default;
};
} // namespace RuduzAvo::ReverbAlgo2
