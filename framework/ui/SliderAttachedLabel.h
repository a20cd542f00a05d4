#pragma once

#include "../ControlAttachedLabelEmitter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** A plain value label: shows whatever text its control's emitter sends, centred, in the
    framework's lettering. No editing and no mouse handling. */
class SliderAttachedLabel : public juce::Component, public ControlAttachedLabelEmitter::Listener
{
public:
    static constexpr float defaultPointHeight = 10.0f;

    explicit SliderAttachedLabel (ControlAttachedLabelEmitter& emitter, float pointHeight = defaultPointHeight);
    ~SliderAttachedLabel() override;

    void paint (juce::Graphics&) override;
    void textChanged (const juce::String& text) override;

    const juce::String& getShownText() const noexcept { return shownText; }

private:
    ControlAttachedLabelEmitter& emitter;
    juce::String shownText;
    float pointHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachedLabel)
};
} // namespace ondrix
