#include "PresetWindow.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixFonts.h>

#include <algorithm>
#include <vector>

namespace ondrix
{
namespace
{
using Lnf = OndrixLookAndFeel;

juce::Identifier toIdentifier (const juce::String& name)
{
    return name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
}

// The rounded shape behind a highlighted row.
juce::Rectangle<float> rowHighlight (int width, int height)
{
    return { 12.0f, 2.0f, (float) juce::jmax (width - 24, 0), (float) juce::jmax (height - 4, 0) };
}

juce::Rectangle<int> rowTextArea (int width, int height)
{
    return { 24, 2, juce::jmax (width - 36, 0), juce::jmax (height - 4, 0) };
}

int indexOfFile (const juce::Array<PresetManager::Preset>& presets, const juce::File& file)
{
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getReference (i).file.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            return i;
    return -1;
}
} // namespace

//==============================================================================
PresetWindow::PresetModel::PresetListComp::PresetListComp (PresetManager& manager, const PresetManager::Preset& p, int)
    : preset (p), presetManager (manager)
{
    setRepaintsOnMouseActivity (true);
}

void PresetWindow::PresetModel::PresetListComp::paint (juce::Graphics& g)
{
    if (selected || isMouseOverOrDragging (true))
    {
        g.setColour (findColour (Lnf::presetItemOutlineColourId, true));
        g.fillRoundedRectangle (rowHighlight (getWidth(), getHeight()), 8.0f);
    }

    g.setColour (findColour (selected ? Lnf::presetItemSelectedTextColourId : Lnf::presetItemTextColourId, true));
    g.setFont (QuicksandRegular.withPointHeight (11.0f));
    g.drawFittedText (preset.name.toString(), rowTextArea (getWidth(), getHeight()), juce::Justification::centredLeft, 1, 0.0f);
}

void PresetWindow::PresetModel::PresetListComp::mouseDown (const juce::MouseEvent&)
{
    presetManager.loadPreset (preset);
}

void PresetWindow::PresetModel::PresetListComp::resized() {}

void PresetWindow::PresetModel::PresetListComp::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
PresetWindow::PresetModel::PresetModel (PresetManager& manager) : presetManager (manager)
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

juce::Component* PresetWindow::PresetModel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    if (! juce::isPositiveAndBelow (row, presets.size()))
    {
        delete existing;
        return nullptr;
    }

    auto* comp = dynamic_cast<PresetListComp*> (existing);
    if (comp != nullptr)
    {
        comp->preset = presets.getReference (row);
    }
    else
    {
        delete existing;
        comp = new PresetListComp (presetManager, presets.getReference (row), row);
    }

    comp->selected = isRowSelected;
    comp->repaint();
    return comp;
}

void PresetWindow::PresetModel::setCategory (juce::Identifier newCategory)
{
    category = newCategory;
    presets = presetManager.getPresetsInCategory (category);
}

void PresetWindow::PresetModel::presetChanged (const PresetManager::Preset&) {}
void PresetWindow::PresetModel::presetListChanged() {}

//==============================================================================
PresetWindow::CategoryModel::CategoryModel (juce::ListBox& list, PresetModel& model, PresetManager& manager)
    : presetList (list), presetModel (model), presetManager (manager)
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

    // The names are unique and the order is total, so any sort is stable here.
    std::vector<juce::String> sorted (names.begin(), names.end());
    std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b)
               { return PresetManager::CustomComparator::compareElements (a, b) < 0; });
    return juce::StringArray (sorted.data(), (int) sorted.size());
}

int PresetWindow::CategoryModel::getNumRows()
{
    return presetManager.getNumCategories();
}

void PresetWindow::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    juce::Colour fill, text;
    if (rowIsSelected)
    {
        fill = presetList.findColour (Lnf::categoryItemSelectedOutlineColourId, true);
        text = presetList.findColour (Lnf::categoryItemSelectedTextColourId, true);
    }
    else if (row == hoveredRow)
    {
        fill = presetList.findColour (Lnf::categoryItemOutlineColourId, true);
        text = presetList.findColour (Lnf::categoryItemHighlightTextColourId, true);
    }
    else
    {
        fill = presetList.findColour (Lnf::categoryItemOutlineColourId, true).withAlpha (0.0f);
        text = presetList.findColour (Lnf::categoryItemTextColourId, true);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (rowHighlight (width, height), 5.0f);

    g.setColour (text);
    g.setFont (QuicksandMedium.withPointHeight (11.0f));
    g.drawFittedText (categories[row], rowTextArea (width, height), juce::Justification::centredLeft, 1, 1.0f);
}

void PresetWindow::CategoryModel::selectedRowsChanged (int row)
{
    const auto name = categories[row];
    const auto current = presetManager.getCurrentPreset();

    presetModel.setCategory (toIdentifier (name));
    presetList.updateContent();

    if (name != PresetManager::AllCat.toString() && toIdentifier (name) != current.category)
    {
        presetList.deselectAllRows();
        return;
    }

    const auto index = indexOfFile (presetManager.getPresetsInCategory (toIdentifier (name)), current.file);
    if (index >= 0)
        presetList.selectRow (index, true);
    else
        presetList.deselectAllRows();
}

juce::MouseCursor PresetWindow::CategoryModel::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void PresetWindow::CategoryModel::setHoveredRow (int row)
{
    hoveredRow = row;
}

void PresetWindow::CategoryModel::presetChanged (const PresetManager::Preset&) {}

void PresetWindow::CategoryModel::presetListChanged()
{
    categories = getCategories();
}

//==============================================================================
PresetWindow::PresetWindow (PresetManager& manager)
    : presetManager (manager),
      presetModel (manager),
      categoryModel (presetList, presetModel, manager),
      font (QuicksandBold.withPointHeight (12.0f)),
      forwarder ([this] (const PresetManager::Preset& p) { showPreset (p); })
{
    presetManager.addListener (this);

    for (auto* list : { &categoryList, &presetList })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->addMouseListener (this, true);
        addAndMakeVisible (*list);
    }

    presetListChanged();
    showPreset (presetManager.getCurrentPreset());
}

PresetWindow::~PresetWindow()
{
    presetManager.removeListener (this);
    categoryList.removeMouseListener (this);
    presetList.removeMouseListener (this);
}

void PresetWindow::paint (juce::Graphics& g)
{
    g.setColour (findColour (Lnf::presetWindowBackgroundColourId, true));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    const auto th = titleHeight();
    g.setColour (findColour (Lnf::presetDividerColourId, true));
    g.fillRect (0, th, getWidth(), 1);
    g.fillRect (categoryList.getRight(), th, 1, getHeight() - th);

    g.setColour (findColour (Lnf::presetWindowTitleColourId, true));
    g.setFont (font);
    g.drawFittedText ("PRESETS", { 12, 0, juce::jmax (getWidth() - 12, 0), th }, juce::Justification::centredLeft, 1, 0.0f);

    const auto thumb = findColour (Lnf::presetScrollbarColourId, true);
    categoryList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
    presetList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
}

void PresetWindow::resized()
{
    const auto top = titleHeight() + titleGap;
    const auto categoryWidth = juce::jmin (getWidth(), (int) ((float) getWidth() * categoryWidthRatio));
    const auto listHeight = juce::jmax (getHeight() - titleHeight() - titleGap, 0);

    categoryList.setBounds (0, top, categoryWidth, listHeight);
    categoryList.setRowHeight (juce::jmax (listHeight / categoryRows, 1));
    categoryList.updateContent();

    presetList.setBounds (categoryWidth, top, getWidth() - categoryWidth, listHeight);
    presetList.setRowHeight (juce::jmax (listHeight / presetRows, 1));
    presetList.updateContent();
}

int PresetWindow::rowAt (juce::ListBox& list, const juce::MouseEvent& e)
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

void PresetWindow::presetChanged (const PresetManager::Preset& preset)
{
    forwarder.forward (preset);
}

void PresetWindow::showPreset (const PresetManager::Preset& p)
{
    const auto cats = categoryModel.getCategories();
    auto rows = presetManager.getPresetsInCategory (p.category);
    auto shown = cats[0];

    const auto all = PresetManager::AllCat.toString();
    const bool allSelected = categoryModel.categories[categoryList.getSelectedRow()] == all;

    if (allSelected)
    {
        shown = all;
        rows = presetManager.getPresetsInCategory (PresetManager::AllCat);
    }
    else
    {
        for (int i = 0; i < cats.size(); ++i)
        {
            if (cats[i].equalsIgnoreCase (p.category.toString()))
            {
                categoryList.selectRow (i, true);
                shown = cats[i];
            }
        }
    }

    categoryList.updateContent();
    presetModel.setCategory (toIdentifier (shown));
    presetList.updateContent();

    const auto index = indexOfFile (rows, p.file);
    if (index >= 0)
    {
        presetList.selectRow (index, true);
        return;
    }

    categoryList.selectRow (0, true);
    presetList.deselectAllRows();
    categoryList.selectRow (0, true);
    categoryList.repaint();
}
} // namespace ondrix
