#pragma once

#include <juce_core/juce_core.h>

namespace ondrix
{
/** What the framework's editor components need of a processor beyond juce::AudioProcessor. */
class OndrixPluginProcessor
{
public:
    virtual ~OndrixPluginProcessor() = default;

    /** Saves the current state as a new user preset under the given name (message thread). */
    virtual void savePreset (juce::String name) = 0;
};
} // namespace ondrix
