#pragma once

#include "OrderedListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

namespace ondrix
{
class ParameterManager;

/**
    The preset library: preset files below one root folder, sorted into categories by the first
    folder below the root, loaded through the processor's loader, saved from the processor's
    state, and the current preset, which lives in the state tree's "Curr_Preset" child so that
    it travels with the session.

    Every file is the user's and is treated as untrusted: only a well-formed state tree of the
    processor's state type is ever applied.
*/
class PresetManager : public juce::ValueTree::Listener
{
public:
    static const juce::Identifier UserCat;
    static const juce::Identifier AllCat;
    static const juce::Identifier FacDefaults;
    static const juce::Identifier Invalid;
    static const juce::Identifier CurrentPresetTreeId;
    static const juce::Identifier CurrentPresetFileId;
    static const juce::Identifier CurrentPresetCatId;

    /** The default preset name given to the most recently constructed preset manager ("Default
        Preset" before any exists). Safe to call from any thread. */
    static juce::String getDefaultPresetName();

    struct Preset
    {
        Preset (const juce::File& file, const juce::Identifier& category);
        /** The default preset, which has no file (juce::Array needs a default value). */
        Preset() : Preset (juce::File(), Invalid) {}

        juce::File file;
        juce::Identifier name;
        juce::Identifier category;
    };

    /** Category order: "All", "Factory", "User", then the others by case-sensitive name. */
    struct CustomComparator
    {
        bool operator() (const juce::Identifier& a, const juce::Identifier& b) const;
        static int compareElements (const juce::String& a, const juce::String& b);
    };

    struct Category
    {
        /** Preset order in a category: the default preset name first, then case-sensitive name.
            Each manager orders by its own default name, so managers never disturb each other. */
        struct CustomPresetComparator
        {
            juce::String defaultPresetName;
            bool operator() (const juce::Identifier& a, const juce::Identifier& b) const;
        };

        Category (const juce::Identifier& name, const juce::String& defaultPresetName);

        juce::Identifier name;
        std::map<juce::Identifier, Preset, CustomPresetComparator> presets;
    };

    class PresetManagerListener
    {
    public:
        virtual ~PresetManagerListener() = default;
        /** Called on the thread that changed the current preset. */
        virtual void presetChanged (const Preset& preset) = 0;
        /** Called on the message thread after a rescan added or dropped a preset or category. */
        virtual void presetListChanged() = 0;
    };

    PresetManager (juce::AudioProcessor& processor,
                   ParameterManager& parameterManager,
                   const juce::File& presetRoot,
                   const juce::String& presetExtension,
                   std::function<bool (const juce::File&)> presetFilter,
                   const juce::String& defaultPresetName);
    ~PresetManager() override;

    // Catalogue.
    bool search();
    juce::Identifier getCatFromLocation (const juce::File& file) const;
    Preset findMatchingPreset (const Preset& preset) const;
    juce::Array<Preset> getPresetsInCategory (juce::Identifier category) const;
    int getNumCategories() const;
    juce::StringArray getCategoryNames() const;
    void incrementPreset (bool next);
    /** How many times the folder tree has been walked (search) since construction. */
    int getFolderScanCount() const noexcept;

    void addListener (PresetManagerListener* listener);
    void removeListener (PresetManagerListener* listener);

    // Loading, saving and the current preset.
    /** Applies the preset's file, or opens the load chooser when the file is missing. False when
        the file exists but holds no valid state, which then leaves everything as it was. */
    bool loadPreset (const Preset& preset);
    /** Writes the processor's state into the file (the save chooser opens for an empty file).
        True only once the whole file is on disk; on failure the old file and the current preset
        are kept. */
    bool savePreset (const juce::File& file);
    void setCurrentPreset (const juce::File& file, const juce::String& category);
    /** Walks the folder tree, drops the presets whose files have gone and posts the
        notifications. */
    void rescanAndUpdate();
    Preset getCurrentPreset() const;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Applies a preset file's bytes; the parameter manager's loadPresetState when empty. Only
        ever called with a well-formed tree of the state type. */
    std::function<void (const void* data, int size)> presetLoader;

protected:
    enum class ChooserKind
    {
        load,
        save
    };

    struct ChooserSettings
    {
        juce::String title;
        juce::File initialFile;
        juce::String pattern;
    };

    ChooserSettings getChooserSettings (ChooserKind kind) const;

    /** Shows a chooser asynchronously; onResult receives the picked file, or an empty file when
        the user cancels. */
    virtual void launchChooser (ChooserKind kind, std::function<void (const juce::File&)> onResult);

private:
    // What a call posted to the message thread holds instead of the manager itself.
    struct Lifetime
    {
        juce::CriticalSection lock;
        PresetManager* owner = nullptr;
    };

    // Runs the call on the message thread unless the manager has gone by then.
    static void post (const std::shared_ptr<Lifetime>& lifetime, std::function<void (PresetManager&)> call);

    juce::ValueTree& stateTree() const;
    juce::ValueTree writeCurrentPresetRecord (const juce::String& path, const juce::String& category);
    // Follows the record (walking the folders first when rescan is set); true when it walked.
    bool followCurrentPresetRecord (const juce::ValueTree& record, bool rescan);
    bool isAcceptedFile (const juce::File& file) const;
    bool addToCatalogue (const Preset& preset);
    struct PathHash
    {
        size_t operator() (const juce::String& path) const noexcept { return (size_t) path.hash(); }
    };
    // The full paths of the files a walk found, which need no second look for whether they exist.
    using WalkedFiles = std::unordered_set<juce::String, PathHash>;

    bool walkFolders (WalkedFiles& walked);
    // Drops presets whose files have gone; posts the notifications when anything was added
    // before (added) or is dropped now.
    void dropVanished (bool added, const WalkedFiles& walked);
    void postListChanged();
    void setCurrentPresetValue (const Preset& preset);
    void notifyPresetChanged();

    std::function<bool (const juce::File&)> presetFilter;
    juce::AudioProcessor& processor;
    ParameterManager& parameterManager;
    OrderedListenerList<PresetManagerListener> listeners;
    juce::ReadWriteLock categoryLock;
    std::map<juce::Identifier, Category, CustomComparator> categories;
    ChooserSettings saveChooserSettings, loadChooserSettings;
    std::unique_ptr<juce::FileChooser> saveChooser, loadChooser;
    bool saveChooserOpen = false, loadChooserOpen = false;
    juce::CriticalSection currentPresetLock;
    Preset currentPreset { juce::File(), Invalid };
    std::atomic<bool> loadInProgress { false };
    std::atomic<bool> saveInProgress { false };
    juce::File presetRoot;
    juce::String presetExtension;
    juce::String defaultPresetName;
    std::shared_ptr<Lifetime> lifetime;
    std::atomic<int> folderScans { 0 };

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace ondrix
