#pragma once

#include "../PresetManager.h"
#include "PresetListModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The model of a preset browser's category list. Its rows and the names they show both come
    from one cache of the library's category names, refreshed when the preset list changes; a
    chosen category fills the preset list and selects the current preset in it. The browsers
    draw the rows their own way. */
class CategoryListModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
{
public:
    CategoryListModel (juce::ListBox& presetList, PresetListModel& presetModel, PresetManager& presetManager);
    ~CategoryListModel() override;

    int getNumRows() override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    /** The library's category names, each once, in category order. */
    juce::StringArray getCategories() const;
    /** The cached name of a row, empty outside the rows. */
    juce::String getCategoryName (int row) const { return categories[row]; }
    const juce::StringArray& getCachedCategories() const { return categories; }
    void setHoveredRow (int row) { hoveredRow = row; }

    void presetChanged (const PresetManager::Preset&) override;
    void presetListChanged() override;

    juce::StringArray categories;
    int hoveredRow = -1;

protected:
    struct RowColours
    {
        juce::Colour outline, text;
    };

    /** A row's outline and text colours: selected, hovered, or neither (outline invisible). */
    RowColours coloursForRow (int row, bool rowIsSelected) const;

    juce::ListBox& presetList;

private:
    PresetListModel& presetModel;
    PresetManager& presetManager;

    JUCE_DECLARE_NON_COPYABLE (CategoryListModel)
};
} // namespace ondrix
