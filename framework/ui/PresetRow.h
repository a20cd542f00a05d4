#pragma once

#include "../PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** One row of a preset browser's preset list: it knows its preset and whether its row is
    selected, and a press loads the preset. The browsers draw their rows their own way. */
class PresetRow : public juce::Component
{
public:
    PresetRow (PresetManager& presetManager, const PresetManager::Preset& preset);
    ~PresetRow() override;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    /** The rounded shape behind a highlighted row, and the area of its name. */
    static juce::Rectangle<float> highlightBounds (int width, int height);
    static juce::Rectangle<int> textBounds (int width, int height);

    bool selected = false;
    PresetManager::Preset preset;

protected:
    PresetManager& presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetRow)
};
} // namespace ondrix
