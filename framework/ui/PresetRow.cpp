#include "PresetRow.h"

namespace ondrix
{
PresetRow::PresetRow (PresetManager& manager, const PresetManager::Preset& p) : preset (p), presetManager (manager) {}

PresetRow::~PresetRow() = default;

void PresetRow::mouseDown (const juce::MouseEvent&)
{
    // The load's notifications can give this row another preset or delete it, so the library
    // gets a copy, and nothing of this row is touched afterwards.
    const auto toLoad = preset;
    presetManager.loadPreset (toLoad);
}

void PresetRow::resized() {}

juce::Rectangle<float> PresetRow::highlightBounds (int width, int height)
{
    return { 12.0f, 2.0f, (float) juce::jmax (width - 24, 0), (float) juce::jmax (height - 4, 0) };
}

juce::Rectangle<int> PresetRow::textBounds (int width, int height)
{
    return { 24, 2, juce::jmax (width - 36, 0), juce::jmax (height - 4, 0) };
}
} // namespace ondrix
