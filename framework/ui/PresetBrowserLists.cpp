/*
 * Turns mouse events and preset changes into row selections in two neighbouring lists. Events from
 * the browser or from components inside the lists are converted to list coordinates, then to a row
 * to hover or select. A new current preset runs through the lists in turn: its category picks the
 * category row, that name fills the preset model, and its file picks the preset row. A list has to
 * learn its new row count before a row in it is selected.
 */
#include "PresetBrowserLists.h"

namespace ondrix
{
PresetBrowserLists::PresetBrowserLists (juce::Component& b, PresetManager& manager, juce::ListBox& categories,
                                        CategoryListModel& categoryListModel, juce::ListBox& presets,
                                        PresetListModel& presetListModel)
    : browser (b),
      presetManager (manager),
      categoryList (categories),
      categoryModel (categoryListModel),
      presetList (presets),
      presetModel (presetListModel)
{
    for (auto* list : { &categoryList, &presetList })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        // With true, events from components nested in the list arrive as well, so a press on a row
        // component still reaches the browser.
        list->addMouseListener (&browser, true);
        browser.addAndMakeVisible (*list);
    }
}

PresetBrowserLists::~PresetBrowserLists()
{
    // The lists are only referenced here, so they have to outlive this object; the browser
    // declares them before it.
    for (auto* list : { &categoryList, &presetList })
        list->removeMouseListener (&browser);
}

void PresetBrowserLists::layOut (int top, float categoryWidthRatio, int categoryRows, int presetRows)
{
    const auto width = browser.getWidth();
    // The cap keeps the preset list's width from going negative when the ratio exceeds 1. A width
    // of 600 at 0.37 gives 222 here and leaves 378.
    const auto categoryWidth = juce::jmin (width, (int) ((float) width * categoryWidthRatio));
    const auto listHeight = juce::jmax (browser.getHeight() - top, 0);

    categoryList.setBounds (0, top, categoryWidth, listHeight);
    // Integer division: 400 pixels over 13 rows gives 30 each and leaves 10 for part of another
    // row. The row count must not be zero; a very low list still gets rows of one pixel.
    categoryList.setRowHeight (juce::jmax (listHeight / categoryRows, 1));
    categoryList.updateContent();

    presetList.setBounds (categoryWidth, top, width - categoryWidth, listHeight);
    presetList.setRowHeight (juce::jmax (listHeight / presetRows, 1));
    presetList.updateContent();
}

void PresetBrowserLists::setScrollBarColour (juce::Colour thumb)
{
    categoryList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
    presetList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumb);
}

int PresetBrowserLists::rowAt (juce::ListBox& list, const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (&list).getPosition();
    return list.getRowContainingPosition (p.x, p.y);
}

void PresetBrowserLists::mouseMove (const juce::MouseEvent& e)
{
    // A pointer outside the category rows gives -1, so moving onto the presets also ends the
    // category highlight.
    categoryModel.hoveredRow = rowAt (categoryList, e);
    categoryList.repaint();
    presetList.repaint();
}

void PresetBrowserLists::mouseExit()
{
    categoryModel.hoveredRow = -1;
    categoryList.repaint();
}

void PresetBrowserLists::mouseDown (const juce::MouseEvent& e)
{
    for (auto* list : { &categoryList, &presetList })
    {
        const auto row = rowAt (*list, e);
        if (row >= 0)
        {
            // The second argument stops the list from scrolling, so the pressed row stays under
            // the pointer.
            list->selectRow (row, true);
            list->repaint();
        }
    }
}

void PresetBrowserLists::refresh()
{
    categoryList.updateContent();
    categoryList.repaint();
    presetList.updateContent();
    presetList.repaint();
}

void PresetBrowserLists::followPreset (const PresetManager::Preset& p)
{
    // The notification can follow a rescan whose list update is still on its way; the category
    // rows are brought up to date first, so the indices below are the list's own.
    categoryModel.presetListChanged();
    categoryList.updateContent();

    const auto all = PresetManager::AllCat.toString();
    const auto cats = categoryModel.getCachedCategories();
    auto rows = presetManager.getPresetsInCategory (p.category);
    auto shown = cats.isEmpty() ? juce::String() : cats[0];

    // While "All" is selected it stays selected, and the preset is looked up among all presets
    // instead of its own category's.
    if (categoryModel.getCategoryName (categoryList.getSelectedRow()) != all)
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
    else
    {
        shown = all;
        rows = presetManager.getPresetsInCategory (PresetManager::AllCat);
    }

    categoryList.updateContent();
    // An Identifier must not be built from an empty string, so having no categories gives the null
    // one. The model changes before updateContent, which reads its new row count.
    presetModel.setCategory (shown.isEmpty() ? juce::Identifier() : juce::Identifier (shown));
    presetList.updateContent();

    const auto match = PresetListModel::findRow (rows, p.file);
    if (match >= 0)
    {
        presetList.selectRow (match, true);
        return;
    }

    categoryList.selectRow (0, true);
    presetList.deselectAllRows();
    categoryList.repaint();
}
} // namespace ondrix
