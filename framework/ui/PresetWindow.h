#pragma once

#include "../PresetManager.h"
#include "CategoryListModel.h"
#include "PresetBrowserLists.h"
#include "PresetChangeForwarder.h"
#include "PresetListModel.h"
#include "PresetRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's preset browser: a filled rounded panel with a "PRESETS" title, categories on
    the left and the presets of the chosen category on the right; a click on a preset loads it.
    It draws filled rows in the Quicksand faces; what it does with its lists it shares with the
    plug-in's browser (PresetBrowserLists). */
class PresetWindow : public juce::Component, public PresetManager::PresetManagerListener
{
public:
    class PresetModel : public PresetListModel
    {
    public:
        /** One preset row: highlighted when selected or under the pointer; a press loads it. */
        class PresetListComp : public PresetRow
        {
        public:
            PresetListComp (PresetManager& presetManager, const PresetManager::Preset& preset, int row);

            void paint (juce::Graphics&) override;

            void setSelected (bool shouldBeSelected);

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComp)
        };

        using PresetListModel::PresetListModel;

    private:
        PresetRow* createRow (const PresetManager::Preset& preset, int row) override;
    };

    class CategoryModel : public CategoryListModel
    {
    public:
        using CategoryListModel::CategoryListModel;

        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    };

    static constexpr int maxTitleHeight = 32;
    static constexpr int titleGap = 12;

    explicit PresetWindow (PresetManager& presetManager);
    ~PresetWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void presetChanged (const PresetManager::Preset& preset) override;
    void presetListChanged() override;

    juce::ListBox& getCategoryList() { return categoryList; }
    juce::ListBox& getPresetList() { return presetList; }
    CategoryModel& getCategoryModel() { return categoryModel; }
    PresetModel& getPresetModel() { return presetModel; }

private:
    int titleHeight() const { return juce::jmin (getHeight(), maxTitleHeight); }

    PresetManager& presetManager;
    PresetModel presetModel;
    juce::ListBox presetList { "Preset Box", &presetModel };
    CategoryModel categoryModel;
    juce::ListBox categoryList { "Category Box", &categoryModel };
    int categoryRows = 13;
    int presetRows = 13;
    float categoryWidthRatio = 0.37f;
    juce::Font font;
    PresetBrowserLists lists;
    PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};
} // namespace ondrix
