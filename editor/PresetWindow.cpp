#include "PresetWindow.h"

#include "BinaryData.h"
#include "OndrixLookAndFeel.h"
#include "Stylesheet.h"

#include <algorithm>

namespace
{
using Ids = ondrix::OndrixLookAndFeel;

juce::Font listFont()
{
    return Stylesheet::ABeeZeeRegular.withPointHeight (10.0f);
}

juce::Rectangle<float> rowOutline (int width, int height)
{
    return { 12.0f, 2.0f, (float) juce::jmax (width - 24, 0), (float) juce::jmax (height - 4, 0) };
}

juce::Rectangle<int> rowText (int width, int height)
{
    return { 24, 2, juce::jmax (width - 36, 0), juce::jmax (height - 4, 0) };
}

int findPresetRow (const juce::Array<ondrix::PresetManager::Preset>& presets, const juce::File& file)
{
    const auto path = file.getFullPathName();
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).file.getFullPathName().equalsIgnoreCase (path))
            return i;
    return -1;
}
} // namespace

//==============================================================================
PresetWindow::PresetModel::PresetListComp::PresetListComp (ondrix::PresetManager& m, const Preset& p)
    : preset (p), presetManager (m)
{
}

void PresetWindow::PresetModel::PresetListComp::paint (juce::Graphics& g)
{
    if (selected || isMouseOverOrDragging (true))
    {
        g.setColour (findColour (Ids::presetItemOutlineColourId));
        g.drawRoundedRectangle (rowOutline (getWidth(), getHeight()), 5.0f, 1.0f);
    }

    g.setFont (listFont());
    g.setColour (findColour (selected ? Ids::presetItemSelectedTextColourId : Ids::presetItemTextColourId));
    g.drawFittedText (preset.name.toString().toLowerCase(), rowText (getWidth(), getHeight()),
                      juce::Justification::centredLeft, 1, 0.0f);
}

void PresetWindow::PresetModel::PresetListComp::mouseDown (const juce::MouseEvent&)
{
    // The load's notifications can give this row another preset or delete it, so the library
    // gets a copy, and nothing of this row is touched afterwards.
    const auto toLoad = preset;
    presetManager.loadPreset (toLoad);
}

void PresetWindow::PresetModel::PresetListComp::resized() {}

//==============================================================================
PresetWindow::PresetModel::PresetModel (ondrix::PresetManager& m) : presetManager (m)
{
    category = presetManager.getCurrentPreset().category;
    presets = presetManager.getPresetsInCategory (category);
    presetManager.addListener (this);
}

PresetWindow::PresetModel::~PresetModel()
{
    presetManager.removeListener (this);
}

int PresetWindow::PresetModel::getNumRows()
{
    return presets.size();
}

void PresetWindow::PresetModel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

juce::Component* PresetWindow::PresetModel::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    if (! juce::isPositiveAndBelow (row, presets.size()))
    {
        delete existing;
        return nullptr;
    }

    auto* comp = dynamic_cast<PresetListComp*> (existing);
    if (comp != nullptr)
        comp->preset = presets.getReference (row);
    else
    {
        delete existing;
        comp = new PresetListComp (presetManager, presets.getReference (row));
    }

    comp->selected = isSelected;
    comp->repaint();
    return comp;
}

void PresetWindow::PresetModel::setCategory (const juce::Identifier& c)
{
    category = c;
    presets = presetManager.getPresetsInCategory (c);
}

void PresetWindow::PresetModel::presetChanged (const Preset&) {}

void PresetWindow::PresetModel::presetListChanged() {}

//==============================================================================
PresetWindow::CategoryModel::CategoryModel (juce::ListBox& list, PresetModel& model, ondrix::PresetManager& m)
    : presetList (list), presetModel (model), presetManager (m)
{
    presetManager.addListener (this);
    presetListChanged();
}

PresetWindow::CategoryModel::~CategoryModel()
{
    presetManager.removeListener (this);
}

juce::StringArray PresetWindow::CategoryModel::getCategories() const
{
    juce::StringArray names;
    for (const auto& name : presetManager.getCategoryNames())
        names.addIfNotAlreadyThere (name);

    std::stable_sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b)
                      { return ondrix::PresetManager::CustomComparator::compareElements (a, b) < 0; });
    return names;
}

int PresetWindow::CategoryModel::getNumRows()
{
    return categories.size();
}

void PresetWindow::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    juce::Colour outline, text;
    if (isSelected)
    {
        outline = presetList.findColour (Ids::categoryItemSelectedOutlineColourId);
        text = presetList.findColour (Ids::categoryItemSelectedTextColourId);
    }
    else if (row == hoveredRow)
    {
        outline = presetList.findColour (Ids::categoryItemOutlineColourId);
        text = presetList.findColour (Ids::categoryItemHighlightTextColourId);
    }
    else
    {
        outline = presetList.findColour (Ids::categoryItemOutlineColourId).withAlpha (0.0f);
        text = presetList.findColour (Ids::categoryItemTextColourId);
    }

    g.setColour (outline);
    g.drawRoundedRectangle (rowOutline (width, height), 5.0f, 1.0f);

    g.setFont (listFont());
    g.setColour (text);
    g.drawFittedText (getCategoryName (row).toLowerCase(), rowText (width, height), juce::Justification::centredLeft, 1, 1.0f);
}

void PresetWindow::CategoryModel::selectedRowsChanged (int row)
{
    if (! juce::isPositiveAndBelow (row, categories.size()))
        return;

    const auto name = categories[row];
    const auto current = presetManager.getCurrentPreset();

    presetModel.setCategory (juce::Identifier (name));
    presetList.updateContent();

    if (name != ondrix::PresetManager::AllCat.toString() && juce::Identifier (name) != current.category)
    {
        presetList.deselectAllRows();
        return;
    }

    const auto match = findPresetRow (presetManager.getPresetsInCategory (juce::Identifier (name)), current.file);
    if (match >= 0)
        presetList.selectRow (match, true);
    else
        presetList.deselectAllRows();
}

juce::MouseCursor PresetWindow::CategoryModel::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void PresetWindow::CategoryModel::presetChanged (const Preset&) {}

void PresetWindow::CategoryModel::presetListChanged()
{
    categories = getCategories();
}

//==============================================================================
PresetWindow::PresetWindow (ondrix::PresetManager& m)
    : presetManager (m),
      presetModel (m),
      categoryModel (presetList, presetModel, m),
      forwarder ([this] (const Preset& preset) { followPreset (preset); })
{
    presetManager.addListener (this);

    for (auto* list : { &categoryList, &presetList })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->addMouseListener (this, true);
        addAndMakeVisible (*list);
    }

    presetListChanged();
    presetChanged (presetManager.getCurrentPreset());
}

PresetWindow::~PresetWindow()
{
    presetManager.removeListener (this);
    for (auto* list : { &categoryList, &presetList })
        list->removeMouseListener (this);
}

void PresetWindow::resized()
{
    background = juce::ImageCache::getFromMemory (BinaryData::presetmanager_png, BinaryData::presetmanager_pngSize);

    const auto categoryWidth = juce::jmin (getWidth(), (int) ((float) getWidth() * categoryWidthRatio));
    const auto listHeight = juce::jmax (getHeight() - listTop, 0);

    categoryList.setBounds (0, listTop, categoryWidth, listHeight);
    categoryList.setRowHeight (juce::jmax (categoryList.getHeight() / categoryRows, 1));
    categoryList.updateContent();

    presetList.setBounds (categoryWidth, listTop, getWidth() - categoryWidth, listHeight);
    presetList.setRowHeight (juce::jmax (listHeight / presetRows, 1));
    presetList.updateContent();
}

void PresetWindow::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (findColour (Ids::presetDividerColourId));
    g.fillRect (categoryList.getRight(), 0, 1, getHeight());

    const auto thumb = findColour (Ids::presetScrollbarColourId);
    categoryList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
    presetList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
}

int PresetWindow::rowAt (juce::ListBox& list, const juce::MouseEvent& e) const
{
    const auto p = e.getEventRelativeTo (&list).getPosition();
    return list.getRowContainingPosition (p.x, p.y);
}

void PresetWindow::mouseMove (const juce::MouseEvent& e)
{
    categoryModel.hoveredRow = rowAt (categoryList, e);
    categoryList.repaint();
    presetList.repaint();
}

void PresetWindow::mouseExit (const juce::MouseEvent&)
{
    categoryModel.hoveredRow = -1;
    categoryList.repaint();
}

void PresetWindow::mouseDown (const juce::MouseEvent& e)
{
    for (auto* list : { &categoryList, &presetList })
    {
        const auto row = rowAt (*list, e);
        if (row >= 0)
        {
            list->selectRow (row, true);
            list->repaint();
        }
    }
}

void PresetWindow::presetListChanged()
{
    categoryList.updateContent();
    categoryList.repaint();
    presetList.updateContent();
    presetList.repaint();
}

void PresetWindow::presetChanged (const Preset& preset)
{
    forwarder.forward (preset);
}

void PresetWindow::followPreset (const Preset& p)
{
    // The notification can follow a rescan whose list update is still on its way; the category
    // rows are brought up to date first, so the indices below are the list's own.
    categoryModel.presetListChanged();
    categoryList.updateContent();

    const auto all = ondrix::PresetManager::AllCat.toString();
    const auto cats = categoryModel.getCachedCategories();
    auto rows = presetManager.getPresetsInCategory (p.category);
    auto shown = cats.isEmpty() ? juce::String() : cats[0];

    const auto selectedName = categoryModel.getCategoryName (categoryList.getSelectedRow());
    if (selectedName != all)
    {
        for (int i = 0; i < cats.size(); ++i)
            if (cats[i].equalsIgnoreCase (p.category.toString()))
            {
                categoryList.selectRow (i, true);
                shown = cats[i];
            }
    }
    else
    {
        shown = all;
        rows = presetManager.getPresetsInCategory (ondrix::PresetManager::AllCat);
    }

    categoryList.updateContent();
    presetModel.setCategory (shown.isEmpty() ? juce::Identifier() : juce::Identifier (shown));
    presetList.updateContent();

    const auto match = findPresetRow (rows, p.file);
    if (match >= 0)
    {
        presetList.selectRow (match, true);
        return;
    }

    categoryList.selectRow (0, true);
    presetList.deselectAllRows();
    categoryList.selectRow (0, true);
    categoryList.repaint();
}
