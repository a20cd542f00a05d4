#pragma once

#include "../PresetManager.h"
#include "CategoryListModel.h"
#include "PresetListModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** What the editor's and the framework's preset browsers do alike with their two lists: it puts
    them into the browser, tracks the hovered category and selects rows under presses anywhere
    in the browser, refreshes the lists after a rescan, lays them out side by side, and brings
    both in line with a new current preset. The browser owns the lists and models, paints itself
    and forwards its mouse and library callbacks here. */
class PresetBrowserLists
{
public:
    /** Made last in the browser: adds both lists to it and listens to their mouse events. */
    PresetBrowserLists (juce::Component& browser, PresetManager& presetManager, juce::ListBox& categoryList,
                        CategoryListModel& categoryModel, juce::ListBox& presetList, PresetListModel& presetModel);
    ~PresetBrowserLists();

    /** The lists side by side from the given top down to the bottom of the browser, the
        category list taking the given share of the width; each shows the given number of rows. */
    void layOut (int top, float categoryWidthRatio, int categoryRows, int presetRows);

    void setScrollBarColour (juce::Colour thumb);

    void mouseMove (const juce::MouseEvent&);
    void mouseExit();
    void mouseDown (const juce::MouseEvent&);

    /** After the library's list changed. */
    void refresh();

    /** Selects the preset's category (unless "All" is chosen) and the preset in its list; a
        preset the shown list does not hold leaves the first category chosen and none selected. */
    void followPreset (const PresetManager::Preset& preset);

    /** The list's row under the event by the list's own rule, or -1. */
    static int rowAt (juce::ListBox& list, const juce::MouseEvent& e);

private:
    juce::Component& browser;
    PresetManager& presetManager;
    juce::ListBox& categoryList;
    CategoryListModel& categoryModel;
    juce::ListBox& presetList;
    PresetListModel& presetModel;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserLists)
};
} // namespace ondrix
