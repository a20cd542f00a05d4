#pragma once

#include "ui/PresetChangeForwarder.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser: the categories on the left, the presets of the chosen category on the
    right; a click on a preset loads it. Both lists follow the current preset. */
class PresetWindow : public juce::Component, public ondrix::PresetManager::PresetManagerListener
{
public:
    using Preset = ondrix::PresetManager::Preset;

    static constexpr int listTop = 12;

    class PresetModel : public juce::ListBoxModel, public ondrix::PresetManager::PresetManagerListener
    {
    public:
        /** One row of the preset list; a press loads its preset. */
        class PresetListComp : public juce::Component
        {
        public:
            PresetListComp (ondrix::PresetManager& presetManager, const Preset& preset);

            void paint (juce::Graphics&) override;
            void mouseDown (const juce::MouseEvent&) override;
            void resized() override;

            bool selected = false;
            Preset preset;

        private:
            ondrix::PresetManager& presetManager;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComp)
        };

        explicit PresetModel (ondrix::PresetManager& presetManager);
        ~PresetModel() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

        void setCategory (const juce::Identifier& category);
        juce::Identifier getCategory() const { return category; }
        const juce::Array<Preset>& getPresets() const { return presets; }

        void presetChanged (const Preset&) override;
        void presetListChanged() override;

    private:
        juce::Identifier category;
        ondrix::PresetManager& presetManager;
        juce::Array<Preset> presets;

        JUCE_DECLARE_NON_COPYABLE (PresetModel)
    };

    class CategoryModel : public juce::ListBoxModel, public ondrix::PresetManager::PresetManagerListener
    {
    public:
        CategoryModel (juce::ListBox& presetList, PresetModel& presetModel, ondrix::PresetManager& presetManager);
        ~CategoryModel() override;

        /** The rows and the names they show both come from the cached names, refreshed when the
            preset list changes. */
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::MouseCursor getMouseCursorForRow (int row) override;

        /** The library's category names, each once, in category order. */
        juce::StringArray getCategories() const;
        /** The cached name of a row, empty outside the rows. */
        juce::String getCategoryName (int row) const { return categories[row]; }
        const juce::StringArray& getCachedCategories() const { return categories; }

        void presetChanged (const Preset&) override;
        void presetListChanged() override;

        int hoveredRow = -1;

    private:
        juce::ListBox& presetList;
        PresetModel& presetModel;
        ondrix::PresetManager& presetManager;
        juce::StringArray categories;

        JUCE_DECLARE_NON_COPYABLE (CategoryModel)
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
    void followPreset (const Preset& preset);
    /** The list's row under a point of this component by the list's own rule, or -1. */
    int rowAt (juce::ListBox& list, const juce::MouseEvent& e) const;

    juce::Image background;
    ondrix::PresetManager& presetManager;
    PresetModel presetModel;
    juce::ListBox presetList { "Preset Box", &presetModel };
    CategoryModel categoryModel;
    juce::ListBox categoryList { "Category Box", &categoryModel };
    int categoryRows = 13, presetRows = 13;
    float categoryWidthRatio = 0.37f;
    ondrix::PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};
