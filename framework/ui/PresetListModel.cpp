/*
 * Supplies a list box with row components for one category's presets. Rows index a stored array
 * that is filled at construction and by setCategory; the caller then has to update the list box,
 * since the model does not notify it.
 */
#include "PresetListModel.h"

namespace ondrix
{
PresetListModel::PresetListModel (PresetManager& manager) : presetManager (manager)
{
    category = presetManager.getCurrentPreset().category;
    presets = presetManager.getPresetsInCategory (category);
    presetManager.addListener (this);
}

PresetListModel::~PresetListModel()
{
    presetManager.removeListener (this);
}

int PresetListModel::getNumRows()
{
    return presets.size();
}

// The rows are components; the list draws nothing itself.
void PresetListModel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

juce::Component* PresetListModel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // The list box also asks about rows past the end. It hands over ownership of the existing
    // component, so that one is deleted here before null is returned.
    if (! juce::isPositiveAndBelow (row, presets.size()))
    {
        delete existing;
        return nullptr;
    }

    auto* comp = dynamic_cast<PresetRow*> (existing);
    if (comp != nullptr)
    {
        // A row component is reused as the list scrolls, so it is given the preset of its new row.
        comp->preset = presets.getReference (row);
    }
    else
    {
        delete existing;
        comp = createRow (presets.getReference (row), row);
    }

    comp->selected = isRowSelected;
    comp->repaint();
    return comp;
}

void PresetListModel::setCategory (const juce::Identifier& newCategory)
{
    category = newCategory;
    presets = presetManager.getPresetsInCategory (category);
}

void PresetListModel::presetChanged (const PresetManager::Preset&) {}

void PresetListModel::presetListChanged() {}

int PresetListModel::findRow (const juce::Array<PresetManager::Preset>& presets, const juce::File& file)
{
    // The full path identifies a preset, so equal names in different folders stay apart.
    const auto path = file.getFullPathName();
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).file.getFullPathName().equalsIgnoreCase (path))
            return i;
    return -1;
}
} // namespace ondrix
