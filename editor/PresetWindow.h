#pragma once

#include "ui/CategoryListModel.h"
#include "ui/PresetBrowserLists.h"
#include "ui/PresetChangeForwarder.h"
#include "ui/PresetListModel.h"
#include "ui/PresetRow.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser: the categories on the left, the presets of the chosen category on the
    right; a click on a preset loads it. Both lists follow the current preset. It draws the
    plug-in's outlined rows in lower case over its panel picture; what it does with its lists
    it shares with the framework's browser. */
class PresetWindow : public juce::Component, public ondrix::PresetManager::PresetManagerListener
{
public:
    using Preset = ondrix::PresetManager::Preset;

    static constexpr int listTop = 12;

    class PresetModel : public ondrix::PresetListModel
    {
    public:
        /** One row of the preset list; a press loads its preset. */
        class PresetListComp : public ondrix::PresetRow
        {
        public:
            PresetListComp (ondrix::PresetManager& presetManager, const Preset& preset);

            void paint (juce::Graphics&) override;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComp)
        };

        using ondrix::PresetListModel::PresetListModel;

    private:
        ondrix::PresetRow* createRow (const Preset& preset, int row) override;
    };

    class CategoryModel : public ondrix::CategoryListModel
    {
    public:
        using ondrix::CategoryListModel::CategoryListModel;

        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    };

    explicit PresetWindow (ondrix::PresetManager& presetManager);
    ~PresetWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void presetChanged (const Preset& preset) override;
    void presetListChanged() override;

    juce::ListBox& getCategoryList() { return categoryList; }
    juce::ListBox& getPresetList() { return presetList; }
    CategoryModel& getCategoryModel() { return categoryModel; }
    PresetModel& getPresetModel() { return presetModel; }

private:
    juce::Image background;
    ondrix::PresetManager& presetManager;
    PresetModel presetModel;
    juce::ListBox presetList { "Preset Box", &presetModel };
    CategoryModel categoryModel;
    juce::ListBox categoryList { "Category Box", &categoryModel };
    int categoryRows = 13, presetRows = 13;
    float categoryWidthRatio = 0.37f;
    ondrix::PresetBrowserLists lists;
    ondrix::PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};
