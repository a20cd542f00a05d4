#pragma once

#include "../PresetManager.h"
#include "PresetRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The model of a preset browser's preset list: the presets of one category, one row component
    each (made by the browser's own row class). It follows the library only through its browser. */
class PresetListModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
{
public:
    /** Starts with the current preset's category and registers with the library. */
    explicit PresetListModel (PresetManager& presetManager);
    ~PresetListModel() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    void setCategory (const juce::Identifier& newCategory);
    juce::Identifier getCategory() const { return category; }
    const juce::Array<PresetManager::Preset>& getPresets() const { return presets; }

    void presetChanged (const PresetManager::Preset&) override;
    void presetListChanged() override;

    /** The row of the preset with this file (full path, any case), or -1. */
    static int findRow (const juce::Array<PresetManager::Preset>& presets, const juce::File& file);

    juce::Identifier category;
    juce::Array<PresetManager::Preset> presets;

protected:
    /** A new row component of the browser's own class. */
    virtual PresetRow* createRow (const PresetManager::Preset& preset, int row) = 0;

    PresetManager& presetManager;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetListModel)
};
} // namespace ondrix
