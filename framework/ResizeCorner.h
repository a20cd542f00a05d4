#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ondrix
{
/** The editor's resize handle: JUCE's corner resizer drawn as the framework's resize icon,
    recoloured with resizeCornerColourId and filling the centre half of the corner. */
class ResizeCorner : public juce::ResizableCornerComponent
{
public:
    ResizeCorner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* constrainer);
    ~ResizeCorner() override;

    void paint (juce::Graphics&) override;

private:
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeCorner)
};
} // namespace ondrix
