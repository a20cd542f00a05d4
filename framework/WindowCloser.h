#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ondrix
{
/** An invisible layer over the whole editor, shown together with a pop-up panel: a press
    anywhere outside the panel lands here, hides the layer and calls onClose. */
class WindowCloser : public juce::Component
{
public:
    WindowCloser();
    ~WindowCloser() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowCloser)
};
} // namespace ondrix
