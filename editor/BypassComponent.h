#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dimming layer over the controls while the plug-in's power is off. It takes the clicks,
    so the controls beneath it cannot be used. */
class BypassComponent : public juce::Component
{
public:
    static constexpr float cornerRadius = 8.0f;

    BypassComponent() = default;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassComponent)
};
