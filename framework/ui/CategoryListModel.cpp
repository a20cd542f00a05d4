/*
 * Serves a category list from a cached, sorted copy of the preset manager's category names, and
 * turns a chosen category into the contents and selection of the preset list. The cache is filled
 * at construction and again whenever the manager reports a changed preset list. On a selection the
 * preset model gets its category first, then the list refreshes its rows, and only then is the
 * current preset's row looked up.
 */
#include "CategoryListModel.h"

#include "../OndrixLookAndFeel.h"

#include <algorithm>

namespace ondrix
{
CategoryListModel::CategoryListModel (juce::ListBox& list, PresetListModel& model, PresetManager& manager)
    : presetList (list), presetModel (model), presetManager (manager)
{
    presetManager.addListener (this);
    presetListChanged();
}

CategoryListModel::~CategoryListModel()
{
    presetManager.removeListener (this);
}

juce::StringArray CategoryListModel::getCategories() const
{
    juce::StringArray names;
    for (const auto& name : presetManager.getCategoryNames())
        names.addIfNotAlreadyThere (name);

    // The sort is stable, so names that compare equal keep the order in which the manager gave
    // them.
    std::stable_sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
                      { return PresetManager::CustomComparator::compareElements (a, b) < 0; });
    return names;
}

int CategoryListModel::getNumRows()
{
    return categories.size();
}

CategoryListModel::RowColours CategoryListModel::coloursForRow (int row, bool rowIsSelected) const
{
    using Ids = OndrixLookAndFeel;
    if (rowIsSelected)
        return { presetList.findColour (Ids::categoryItemSelectedOutlineColourId, true),
                 presetList.findColour (Ids::categoryItemSelectedTextColourId, true) };
    // Tested after the selection, so a row that is both selected and hovered gets the selected
    // colours.
    if (row == hoveredRow)
        return { presetList.findColour (Ids::categoryItemOutlineColourId, true),
                 presetList.findColour (Ids::categoryItemHighlightTextColourId, true) };
    return { presetList.findColour (Ids::categoryItemOutlineColourId, true).withAlpha (0.0f),
             presetList.findColour (Ids::categoryItemTextColourId, true) };
}

void CategoryListModel::selectedRowsChanged (int row)
{
    // A list box reports row -1 when its selection is cleared; the preset list then keeps the
    // category it has.
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    const auto name = categories[row];
    const auto current = presetManager.getCurrentPreset();

    presetModel.setCategory (juce::Identifier (name));
    presetList.updateContent();

    // Under AllCat the current preset can belong to any category, so only a specific category can
    // rule it out before the search.
    if (name != PresetManager::AllCat.toString() && juce::Identifier (name) != current.category)
    {
        presetList.deselectAllRows();
        return;
    }

    const auto match = PresetListModel::findRow (presetManager.getPresetsInCategory (juce::Identifier (name)), current.file);
    if (match >= 0)
        presetList.selectRow (match, true);
    else
        presetList.deselectAllRows();
}

juce::MouseCursor CategoryListModel::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void CategoryListModel::presetChanged (const PresetManager::Preset&) {}

void CategoryListModel::presetListChanged()
{
    categories = getCategories();
}
} // namespace ondrix
