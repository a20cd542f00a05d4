#pragma once

#include "../PresetManager.h"
#include "PresetChangeForwarder.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** The framework's preset browser: a filled rounded panel with a "PRESETS" title, categories on
    the left and the presets of the chosen category on the right; a click on a preset loads it. */
class PresetWindow : public juce::Component, public PresetManager::PresetManagerListener
{
public:
    class PresetModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
    {
    public:
        /** One preset row: highlighted when selected or under the pointer; a press loads it. */
        class PresetListComp : public juce::Component
        {
        public:
            PresetListComp (PresetManager& presetManager, const PresetManager::Preset& preset, int row);

            void paint (juce::Graphics&) override;
            void mouseDown (const juce::MouseEvent&) override;
            void resized() override;

            void setSelected (bool shouldBeSelected);

            bool selected = false;
            PresetManager::Preset preset;

        private:
            PresetManager& presetManager;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComp)
        };

        explicit PresetModel (PresetManager& presetManager);
        ~PresetModel() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
        void setCategory (juce::Identifier newCategory);

        void presetChanged (const PresetManager::Preset&) override;
        void presetListChanged() override;

        juce::Identifier category;
        juce::Array<PresetManager::Preset> presets;

    private:
        PresetManager& presetManager;

        JUCE_DECLARE_NON_COPYABLE (PresetModel)
    };

    class CategoryModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
    {
    public:
        CategoryModel (juce::ListBox& presetList, PresetModel& presetModel, PresetManager& presetManager);
        ~CategoryModel() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::MouseCursor getMouseCursorForRow (int row) override;
        juce::StringArray getCategories() const;
        void setHoveredRow (int row);

        void presetChanged (const PresetManager::Preset&) override;
        void presetListChanged() override;

        juce::StringArray categories;
        int hoveredRow = -1;

    private:
        juce::ListBox& presetList;
        PresetModel& presetModel;
        PresetManager& presetManager;

        JUCE_DECLARE_NON_COPYABLE (CategoryModel)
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
    static int rowAt (juce::ListBox& list, const juce::MouseEvent& e);
    void showPreset (const PresetManager::Preset& preset);

    PresetManager& presetManager;
    PresetModel presetModel;
    juce::ListBox presetList { "Preset Box", &presetModel };
    CategoryModel categoryModel;
    juce::ListBox categoryList { "Category Box", &categoryModel };
    int categoryRows = 13;
    int presetRows = 13;
    float categoryWidthRatio = 0.37f;
    juce::Font font;
    PresetChangeForwarder forwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};
} // namespace ondrix
