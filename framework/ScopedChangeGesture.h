#pragma once

#include "ParameterManager.h"

namespace ondrix
{
/** Opens a host change gesture for one parameter for its own lifetime, so that a single write
    from a click, a selection or a typed value reaches hosts that record automation by gestures. */
class ScopedChangeGesture
{
public:
    ScopedChangeGesture (const ParameterManager& m, const juce::String& id) : manager (m), paramId (id)
    {
        manager.beginChangeGesture (paramId);
    }

    ~ScopedChangeGesture() { manager.endChangeGesture (paramId); }

private:
    const ParameterManager& manager;
    const juce::String& paramId;

    JUCE_DECLARE_NON_COPYABLE (ScopedChangeGesture)
};
} // namespace ondrix
