/*
 * Catalogues the preset files below a root folder by category, loads and saves them as state
 * blobs, and keeps the current preset in step with a record in the parameters' state tree.
 * Loading, stepping and saving end in setCurrentPreset, which writes the record and announces its
 * two properties; the tree callbacks turn each announcement into a match in the catalogue and a
 * call to the listeners, with a folder walk where one is due. A replaced state tree joins the same
 * path through valueTreeRedirected. The catalogue is guarded by categoryLock and the current
 * preset by currentPresetLock, and neither is held while listeners run. Chooser results and list
 * changes go through post, which reaches the manager on the message thread only while it still
 * exists.
 */
#include "PresetManager.h"

#include "ParameterManager.h"
#include "PresetFiles.h"
#include "StateBlobReader.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ondrix
{
// Also the name of the folder the constructor creates below the root, and the category of files
// lying directly in the root, so the text ties all three together.
const juce::Identifier PresetManager::UserCat { "User" };
// Answered by getPresetsInCategory with the presets of all categories merged, not by a lookup.
const juce::Identifier PresetManager::AllCat { "All" };
const juce::Identifier PresetManager::FacDefaults { "Factory" };
// Serves twice: as the name of a Preset without a file, and as the category of the result when
// findMatchingPreset finds nothing.
const juce::Identifier PresetManager::Invalid { "Default Preset" };
// This text and the two below are written into saved state, so changing one would leave the
// records in existing sessions and presets unread.
const juce::Identifier PresetManager::CurrentPresetTreeId { "Curr_Preset" };
const juce::Identifier PresetManager::CurrentPresetFileId { "Curr_File" };
const juce::Identifier PresetManager::CurrentPresetCatId { "Curr_Cat" };

namespace
{
// Hosts construct instances on several threads at once; the shared name is only touched under
// this lock.
juce::SpinLock& defaultNameLock()
{
    // A function-local static is initialised once, under the language's own guard, so the lock is
    // ready even when the first two instances are constructed at the same moment.
    static juce::SpinLock lock;
    return lock;
}

// Hands out a reference, so a caller must hold defaultNameLock for as long as it uses the string.
// The constructor that ran last decides the content.
juce::String& lastDefaultName()
{
    static juce::String name ("Default Preset");
    return name;
}

// The file that this thread's last announcement of a record's file walked the folders for. The
// category announced next for the same file belongs to the same change (setCurrentPreset
// announces both, a session restored in place copies both), so it does not walk again.
struct FileAnnouncement
{
    // Only compared with this, never dereferenced. Several managers can announce on one thread, so
    // the path alone would not tell them apart.
    const PresetManager* manager = nullptr;
    juce::String path;
};
// One per thread, so a change announced on one thread cannot suppress the walk for a change made
// on another.
thread_local FileAnnouncement lastWalkedFile;

juce::Identifier toIdentifier (const juce::String& name)
{
    // JUCE does not allow an Identifier made from an empty string; the null Identifier stands for
    // "no name" and is what callers test with isNull.
    return name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
}

// Fixed places for the three known names and a shared rank 3 for all others. Folders Pads and Bass
// beside Factory and User therefore sort as Factory, User, Bass, Pads.
int categoryRank (const juce::String& name)
{
    if (name == PresetManager::AllCat.toString())
        return 0;
    if (name == PresetManager::FacDefaults.toString())
        return 1;
    if (name == PresetManager::UserCat.toString())
        return 2;
    return 3;
}

// Name order for the "All" listing, where the default preset gets no special place.
struct PresetNameOrder
{
    // addSorted needs a negative, zero or positive result. Equal names from different categories
    // give 0 and are both kept in the listing.
    static int compareElements (const PresetManager::Preset& a, const PresetManager::Preset& b)
    {
        return a.name.toString().compare (b.name.toString());
    }
};
} // namespace

juce::String PresetManager::getDefaultPresetName()
{
    const juce::SpinLock::ScopedLockType lock (defaultNameLock());
    // The result is copied before the lock is released, so the caller never holds a reference to
    // the shared string.
    return lastDefaultName();
}

//==============================================================================
PresetManager::Preset::Preset (const juce::File& f, const juce::Identifier& c)
    : file (f),
      name (f.getFullPathName().isEmpty() ? Invalid : toIdentifier (f.getFileNameWithoutExtension())),
      category (c)
{
}

bool PresetManager::CustomComparator::operator() (const juce::Identifier& a, const juce::Identifier& b) const
{
    return compareElements (a.toString(), b.toString()) < 0;
}

int PresetManager::CustomComparator::compareElements (const juce::String& a, const juce::String& b)
{
    const auto rankA = categoryRank (a), rankB = categoryRank (b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Equal ranks below 3 can only mean the same name, so 0 is exact there; two names of rank 3
    // are ordered by their text.
    return rankA == 3 ? a.compare (b) : 0;
}

bool PresetManager::Category::CustomPresetComparator::operator() (const juce::Identifier& a, const juce::Identifier& b) const
{
    const auto nameA = a.toString(), nameB = b.toString();
    const bool defaultA = nameA == defaultPresetName, defaultB = nameB == defaultPresetName;
    // If exactly one name is the default it comes first; otherwise the text decides, so no name
    // ever precedes itself, as a map's order requires. With the default "Init", the order is Init,
    // Bass, Warm.
    if (defaultA != defaultB)
        return defaultA;
    return nameA.compare (nameB) < 0;
}

PresetManager::Category::Category (const juce::Identifier& n, const juce::String& defaultPresetName)
    : name (n), presets (CustomPresetComparator { defaultPresetName })
{
}

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessor& p,
                              ParameterManager& pm,
                              const juce::File& root,
                              const juce::String& extension,
                              std::function<bool (const juce::File&)> filter,
                              const juce::String& defaultName)
    : presetFilter (std::move (filter)),
      processor (p),
      parameterManager (pm),
      presetRoot (root),
      presetExtension (extension),
      defaultPresetName (defaultName),
      lifetime (std::make_shared<Lifetime>())
{
    // Set before anything can be posted: posted calls find the manager through this pointer alone.
    lifetime->owner = this;

    {
        const juce::SpinLock::ScopedLockType lock (defaultNameLock());
        lastDefaultName() = defaultName;
    }

    // Without this declaration keepDefinedParts would drop the record from restored trees, and a
    // session would lose its current preset.
    parameterManager.addStateChildType (CurrentPresetTreeId);
    stateTree().addListener (this);

    const auto userFolder = presetRoot.getChildFile (UserCat.toString());
    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    search();

    const auto pattern = "*" + presetExtension;
    saveChooserSettings = { "Choose output file location...", userFolder.getNonexistentChildFile ("New Preset", presetExtension, true), pattern };
    loadChooserSettings = { "Choose preset...", presetRoot, pattern };
    // launchAsync needs its FileChooser to live until the dialog closes, so both choosers are
    // members rather than locals.
    saveChooser = std::make_unique<juce::FileChooser> (saveChooserSettings.title, saveChooserSettings.initialFile, saveChooserSettings.pattern);
    loadChooser = std::make_unique<juce::FileChooser> (loadChooserSettings.title, loadChooserSettings.initialFile, loadChooserSettings.pattern);
}

PresetManager::~PresetManager()
{
    {
        // Waits for a posted call that is running on another thread; calls that come later find no
        // owner and do nothing. The lock lives in the shared Lifetime, so those calls can still
        // take it after the manager is gone.
        const juce::ScopedLock lock (lifetime->lock);
        lifetime->owner = nullptr;
    }
    // Uses the parameter manager's tree, so the parameter manager has to outlive this object.
    stateTree().removeListener (this);
}

juce::ValueTree& PresetManager::stateTree() const
{
    // Returned by reference because JUCE keeps listeners with the ValueTree object, not with the
    // data it refers to: a listener added to a copy would miss the moment this object is pointed
    // at another tree.
    auto* state = parameterManager.getValueTreeState();
    jassert (state != nullptr); // the parameters must be registered before the preset manager exists
    return state->state;
}

void PresetManager::post (const std::shared_ptr<Lifetime>& lifetime, std::function<void (PresetManager&)> call)
{
    // The callback owns a share of the Lifetime and no pointer to the manager, so it may be
    // delivered after the manager's destruction.
    juce::MessageManager::callAsync ([lifetime, call = std::move (call)]
    {
        // Holding the lock keeps the manager alive while the call runs.
        const juce::ScopedLock lock (lifetime->lock);
        if (lifetime->owner != nullptr)
            call (*lifetime->owner);
    });
}

//==============================================================================
bool PresetManager::search()
{
    // The walked paths are discarded, so a search only adds entries; rescanAndUpdate is the
    // variant that also drops files that have gone.
    WalkedFiles walked;
    return walkFolders (walked);
}

// Adds what it finds and removes nothing. The paths of all files the filter accepts are collected
// in walked, which dropVanished later compares with the catalogue; the result tells whether a
// category or preset is new.
bool PresetManager::walkFolders (WalkedFiles& walked)
{
    ++folderScans;
    bool added = false;

    {
        const juce::ScopedWriteLock lock (categoryLock);
        // The user category is listed even while it holds no presets; dropVanished spares it for
        // the same reason.
        if (categories.find (UserCat) == categories.end())
        {
            categories.emplace (UserCat, Category (UserCat, defaultPresetName));
            added = true;
        }
    }

    // The file system is read without categoryLock, which addToCatalogue takes briefly for each
    // file, so readers of the catalogue do not wait for the disk.
    for (const auto& file : PresetFiles::findFiles (presetRoot, presetExtension))
    {
        if (presetFilter && ! presetFilter (file))
            continue;

        walked.insert (file.getFullPathName());
        const Preset preset (file, getCatFromLocation (file));
        // A null Identifier is no usable key, so such a file counts as walked but is not listed.
        if (preset.name.isNull() || preset.category.isNull())
            continue;

        if (addToCatalogue (preset))
            added = true;
    }

    return added;
}

bool PresetManager::addToCatalogue (const Preset& preset)
{
    const juce::ScopedWriteLock lock (categoryLock);
    bool added = false;
    auto category = categories.find (preset.category);
    if (category == categories.end())
    {
        category = categories.emplace (preset.category, Category (preset.category, defaultPresetName)).first;
        added = true;
    }
    // emplace keeps an existing entry, so of two files with one name in one category the first
    // stays. On a first scan Pads/Warm wins over Pads/Soft/Warm, as findFiles lists a folder's
    // files before its subfolders. It stands before the || so that it runs even when the category
    // was new.
    return category->second.presets.emplace (preset.name, preset).second || added;
}

int PresetManager::getFolderScanCount() const noexcept
{
    return folderScans.load();
}

juce::Identifier PresetManager::getCatFromLocation (const juce::File& file) const
{
    const auto parent = file.getParentDirectory();

    // The usual layout: a file Warm in the folder Pads directly below the root belongs to Pads.
    if (parent.getParentDirectory() == presetRoot)
        return toIdentifier (parent.getFileName());

    if (parent == presetRoot)
        return UserCat;

    // Climbs until the item lies directly below the root: from Pads/Soft/Warm through Soft to
    // Pads. A file outside the root never gets there, so the step limit ends the climb and the
    // name of the folder reached is used, or a null Identifier if that name is empty.
    auto item = file;
    for (int steps = 0; item.getParentDirectory() != presetRoot && steps < 10; ++steps)
        item = item.getParentDirectory();

    return toIdentifier (item.getFileName());
}

PresetManager::Preset PresetManager::findMatchingPreset (const Preset& preset) const
{
    const juce::ScopedReadLock lock (categoryLock);

    const auto category = categories.find (preset.category);
    if (category != categories.end())
    {
        const auto match = category->second.presets.find (preset.name);
        if (match != category->second.presets.end())
            return match->second;
    }

    // The name may live on in another category, for example after its file was moved to another
    // folder. The first category in map order that holds it wins.
    for (const auto& entry : categories)
    {
        const auto match = entry.second.presets.find (preset.name);
        if (match != entry.second.presets.end())
            return match->second;
    }

    // No match gives a Preset with an empty path, which callers can tell by its category Invalid.
    return Preset (juce::File(), Invalid);
}

juce::Array<PresetManager::Preset> PresetManager::getPresetsInCategory (juce::Identifier category) const
{
    const juce::ScopedReadLock lock (categoryLock);
    juce::Array<Preset> result;

    if (category == AllCat)
    {
        PresetNameOrder order;
        for (const auto& entry : categories)
            for (const auto& preset : entry.second.presets)
                result.addSorted (order, preset.second);
        return result;
    }

    const auto found = categories.find (category);
    if (found != categories.end())
        for (const auto& preset : found->second.presets)
            result.add (preset.second);

    return result;
}

int PresetManager::getNumCategories() const
{
    const juce::ScopedReadLock lock (categoryLock);
    return (int) categories.size();
}

juce::StringArray PresetManager::getCategoryNames() const
{
    const juce::ScopedReadLock lock (categoryLock);
    juce::StringArray names;
    for (const auto& entry : categories)
        names.add (entry.first.toString());
    return names;
}

void PresetManager::incrementPreset (bool next)
{
    const auto current = getCurrentPreset();
    // Holds a copy, because loadPreset leads to a walk that takes the write lock; it is therefore
    // called only after the read lock below is released.
    std::unique_ptr<Preset> chosen;

    {
        const juce::ScopedReadLock lock (categoryLock);

        const auto isEmpty = [] (const auto& entry) { return entry.second.presets.empty(); };
        const auto firstNonEmpty = std::find_if_not (categories.begin(), categories.end(), isEmpty);
        // With no preset anywhere there is nothing to step to. This check also guarantees that the
        // search for a neighbouring category further down comes to an end.
        if (firstNonEmpty == categories.end())
            return;

        const auto category = categories.find (current.category);
        // A current category that is unknown or empty gives no position to step from, so both
        // directions start at the first preset of the first non-empty category.
        if (category == categories.end() || category->second.presets.empty())
        {
            chosen = std::make_unique<Preset> (firstNonEmpty->second.presets.begin()->second);
        }
        else
        {
            const auto& presets = category->second.presets;
            auto preset = presets.find (current.name);

            if (preset == presets.end())
                chosen = std::make_unique<Preset> (presets.begin()->second);
            else if (next && std::next (preset) != presets.end())
                chosen = std::make_unique<Preset> (std::next (preset)->second);
            else if (! next && preset != presets.begin())
                chosen = std::make_unique<Preset> (std::prev (preset)->second);
            else
            {
                // Off the end of the category: the neighbouring non-empty category, wrapping
                // round; it may be this category again.
                auto other = category;
                // With Factory, an empty User and Pads, stepping on from the last Factory preset
                // skips User and takes the first of Pads; stepping back from the first Factory
                // preset wraps round to the last of Pads.
                do
                {
                    if (next)
                        other = (std::next (other) == categories.end()) ? categories.begin() : std::next (other);
                    else
                        other = (other == categories.begin()) ? std::prev (categories.end()) : std::prev (other);
                }
                while (other->second.presets.empty());

                const auto& otherPresets = other->second.presets;
                chosen = std::make_unique<Preset> (next ? otherPresets.begin()->second : std::prev (otherPresets.end())->second);
            }
        }
    }

    loadPreset (*chosen);
}

void PresetManager::addListener (PresetManagerListener* listener)
{
    listeners.add (listener);
    // The new listener hears the current preset at once, on the calling thread, so it needs no
    // separate query to start in step. The pointer is used here and must not be null.
    listener->presetChanged (getCurrentPreset());
}

void PresetManager::removeListener (PresetManagerListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
bool PresetManager::loadPreset (const Preset& preset)
{
    if (preset.file.getFullPathName().isEmpty() || ! preset.file.exists())
    {
        // One dialog at a time: a request made while it is open is dropped.
        if (! loadChooserOpen)
        {
            loadChooserOpen = true;
            launchChooser (ChooserKind::load, [life = lifetime] (const juce::File& result)
            {
                post (life, [result] (PresetManager& manager)
                {
                    // Cleared in the posted call whether a file was chosen or not; a cancelled
                    // dialog yields an empty File and would otherwise block later requests.
                    manager.loadChooserOpen = false;
                    if (result != juce::File())
                        manager.loadPreset (Preset (result, manager.getCatFromLocation (result)));
                });
            });
        }
        // Means that the request was taken up, not that a preset is loaded: the choice arrives
        // later and calls loadPreset again.
        return true;
    }

    juce::MemoryBlock data;
    // Size and form are checked before anything is applied, so a refused file leaves both the
    // parameters and the current preset as they were.
    if (! PresetFiles::readFile (preset.file, StateBlobReader::maxBytes, data)
        || ! StateBlobReader::isWellFormed (data.getData(), data.getSize(), toIdentifier (parameterManager.getStateType())))
        return false;

    // While this is set, valueTreeRedirected ignores the replaced tree, since the record is
    // announced below. The earlier value is put back afterwards, so a load nested in another does
    // not clear the flag too soon.
    const bool wasLoading = loadInProgress.exchange (true);
    if (presetLoader)
        presetLoader (data.getData(), (int) data.getSize());
    else
        parameterManager.loadPresetState (data.getData(), (int) data.getSize());
    loadInProgress = wasLoading;

    // Must follow the load: the blob brings the record written when it was saved, which may name
    // another path if the file was renamed or moved since.
    setCurrentPreset (preset.file, preset.category.toString());
    return true;
}

bool PresetManager::savePreset (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
    {
        if (! saveChooserOpen)
        {
            saveChooserOpen = true;
            launchChooser (ChooserKind::save, [life = lifetime] (const juce::File& result)
            {
                post (life, [result] (PresetManager& manager)
                {
                    manager.saveChooserOpen = false;
                    if (result != juce::File())
                        manager.savePreset (result);
                });
            });
        }
        // Nothing has been saved yet; the chosen file comes back through a second call.
        return false;
    }

    const auto categoryId = getCatFromLocation (file);
    const auto category = categoryId.toString();

    // The blob must name the file it goes into; the record is written quietly first and only
    // announced once the file is safely on disk.
    const auto existing = stateTree().getChildWithName (CurrentPresetTreeId);
    // A deep copy, because the next line changes the very node that existing refers to.
    const auto previousRecord = existing.isValid() ? existing.createCopy() : juce::ValueTree();
    writeCurrentPresetRecord (file.getFullPathName(), category);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    if (blob.isEmpty() || ! PresetFiles::writeFile (file, blob.getData(), blob.getSize()))
    {
        // A failed save puts the old path and category back, or removes the record again if there
        // was none before.
        if (previousRecord.isValid())
            writeCurrentPresetRecord (previousRecord[CurrentPresetFileId].toString(), previousRecord[CurrentPresetCatId].toString());
        else
            stateTree().removeChild (stateTree().getChildWithName (CurrentPresetTreeId), nullptr);
        return false;
    }

    // Makes followCurrentPresetRecord take the file just written instead of a catalogue match.
    // Saving Pads/Soft/Warm while Pads/Warm is listed would otherwise report Pads/Warm as current,
    // as both have the same name and category.
    const bool wasSaving = saveInProgress.exchange (true);
    setCurrentPreset (file, category);
    saveInProgress = wasSaving;

    // The rescan has listed the new file, unless the walk reached its folder limit first.
    const Preset saved (file, categoryId);
    // addToCatalogue comes last because it changes the catalogue. It returns false if the rescan
    // has already listed the file, whose addition dropVanished has then announced.
    if (! saved.name.isNull() && ! categoryId.isNull() && isAcceptedFile (file) && addToCatalogue (saved))
        postListChanged();
    return true;
}

juce::ValueTree PresetManager::writeCurrentPresetRecord (const juce::String& path, const juce::String& category)
{
    auto record = stateTree().getOrCreateChildWithName (CurrentPresetTreeId, nullptr);
    // Skips only this manager's own callback; other listeners of the tree still hear the change.
    // The null undo manager keeps the record out of any undo history.
    record.setPropertyExcludingListener (this, CurrentPresetFileId, path, nullptr);
    record.setPropertyExcludingListener (this, CurrentPresetCatId, category, nullptr);
    return record;
}

void PresetManager::setCurrentPreset (const juce::File& file, const juce::String& category)
{
    // Both properties are in place before the handler first runs, so it never sees a new file
    // with the old category.
    auto record = writeCurrentPresetRecord (file.getFullPathName(), category);
    // The message goes out even if the values are unchanged, so loading the same preset again also
    // rescans. The file goes first because its walk is the one the category's announcement relies
    // on.
    record.sendPropertyChangeMessage (CurrentPresetFileId);
    record.sendPropertyChangeMessage (CurrentPresetCatId);
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A listener on the root also hears property changes in the tree's children, parameters
    // included, so other types are turned away at once.
    if (! tree.hasType (CurrentPresetTreeId))
        return;

    const auto path = tree[CurrentPresetFileId].toString();
    const bool categoryOfWalkedFile = property == CurrentPresetCatId && lastWalkedFile.manager == this && lastWalkedFile.path == path;
    // Cleared first: a listener that changes the preset from inside makes a change of its own.
    lastWalkedFile = {};

    const bool walked = followCurrentPresetRecord (tree, ! categoryOfWalkedFile);
    // path was read before the listeners ran. If one of them changed the preset, the record holds
    // another path by the time the category is announced, the comparison fails and a new walk is
    // made.
    if (walked && property == CurrentPresetFileId)
        lastWalkedFile = { this, path };
}

void PresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    if (loadInProgress)
        return;

    lastWalkedFile = {};
    const auto record = tree.getChildWithName (CurrentPresetTreeId);
    // A tree without a record leaves the current preset as it is.
    if (record.isValid())
        followCurrentPresetRecord (record, true);
}

bool PresetManager::followCurrentPresetRecord (const juce::ValueTree& record, bool rescan)
{
    const auto path = record[CurrentPresetFileId].toString();
    const auto category = record[CurrentPresetCatId].toString();
    // Both values are needed for a match. A record filled one property at a time is ignored until
    // the second arrives.
    if (path.isEmpty() || category.isEmpty())
        return false;

    // A session from another platform carries a path this one cannot parse; only the preset's
    // name and category are matched, so its last component is enough.
    const auto file = juce::File::isAbsolutePath (path)
                          ? juce::File (path)
                          : presetRoot.getChildFile (juce::File::createLegalFileName (path.fromLastOccurrenceOf ("/", false, false)
                                                                                             .fromLastOccurrenceOf ("\\", false, false)));
    // For C:\Presets\Pads\Warm.ext read on macOS, the file becomes Warm.ext in the root, but the
    // category still comes from the record, so Warm in Pads is looked up.
    const Preset preset (file, juce::Identifier (category));
    if (preset.name.isNull())
        return false;

    // Every change of the current preset rescans, so files copied into the folders or deleted
    // by hand show in the browser after the next load, step or save. The walk comes before the
    // match, so that a file the catalogue lacks (one picked in the load chooser) is matched.
    WalkedFiles walked;
    const bool added = rescan && walkFolders (walked);
    setCurrentPresetValue (saveInProgress ? preset : findMatchingPreset (preset));
    // Runs after the match, so a preset whose file has just gone is still found this once; the
    // call posted by dropVanished then looks for a replacement.
    if (rescan)
        dropVanished (added, walked);
    // Runs for the file's and for the category's announcement, so listeners must accept the same
    // preset twice in a row.
    notifyPresetChanged();
    return rescan;
}

void PresetManager::rescanAndUpdate()
{
    WalkedFiles walked;
    const bool added = walkFolders (walked);
    dropVanished (added, walked);
}

void PresetManager::dropVanished (bool added, const WalkedFiles& walked)
{
    // Entries are remembered by name, not by iterator, because the lock is released between
    // collecting and erasing and the maps may change meanwhile.
    std::vector<std::pair<juce::Identifier, juce::Identifier>> vanished;
    {
        // Absence from the walk is no proof that a file is gone: the walk stops at its folder
        // limit, and a save can list a file outside the root. The cheap set lookup comes first, so
        // only files the walk missed cost a disk access.
        const juce::ScopedReadLock lock (categoryLock);
        for (const auto& category : categories)
            for (const auto& preset : category.second.presets)
                if (walked.count (preset.second.file.getFullPathName()) == 0 && ! isAcceptedFile (preset.second.file))
                    vanished.emplace_back (category.first, preset.first);
    }

    bool removed = false;
    for (const auto& [categoryName, presetName] : vanished)
    {
        const juce::ScopedWriteLock lock (categoryLock);
        const auto category = categories.find (categoryName);
        // The entry is looked up afresh, and erase returns 0 if another thread was quicker, so
        // removed reports only what was really taken out here.
        if (category != categories.end() && category->second.presets.erase (presetName) > 0)
            removed = true;
    }

    {
        const juce::ScopedWriteLock lock (categoryLock);
        // No increment in the header, because erase already returns the next category.
        for (auto category = categories.begin(); category != categories.end();)
        {
            if (category->first != UserCat && category->second.presets.empty())
            {
                category = categories.erase (category);
                removed = true;
            }
            else
            {
                ++category;
            }
        }
    }

    if (added || removed)
        postListChanged();

    if (removed)
        post (lifetime, [] (PresetManager& manager)
        {
            const auto current = manager.getCurrentPreset();
            const auto match = manager.findMatchingPreset (current);
            // If Pads/Warm has vanished but User also holds a Warm, the match lies in User and the
            // record moves there. An equal category means the name is still listed where it was,
            // so nothing is announced.
            if (match.category != current.category)
                manager.setCurrentPreset (match.file, match.category.toString());
        });
}

void PresetManager::postListChanged()
{
    // A walk runs on whatever thread changed the record; posting brings the list change to the
    // message thread.
    post (lifetime, [] (PresetManager& manager)
    {
        manager.listeners.call ([] (PresetManagerListener& l) { l.presetListChanged(); });
    });
}

bool PresetManager::isAcceptedFile (const juce::File& file) const
{
    // The file type is tested first, so the filter is never handed a folder, a pipe or a missing
    // file.
    return PresetFiles::isRegularFile (file) && (! presetFilter || presetFilter (file));
}

PresetManager::Preset PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock lock (currentPresetLock);
    // Copied under the lock, so a change on another thread cannot show through half made.
    return currentPreset;
}

void PresetManager::setCurrentPresetValue (const Preset& preset)
{
    const juce::ScopedLock lock (currentPresetLock);
    currentPreset = preset;
}

void PresetManager::notifyPresetChanged()
{
    // Works on a copy, so a listener may change the preset from inside. Unlike list changes, this
    // call arrives on the thread that changed the record.
    const auto preset = getCurrentPreset();
    listeners.call ([&preset] (PresetManagerListener& l) { l.presetChanged (preset); });
}

//==============================================================================
PresetManager::ChooserSettings PresetManager::getChooserSettings (ChooserKind kind) const
{
    return kind == ChooserKind::load ? loadChooserSettings : saveChooserSettings;
}

void PresetManager::launchChooser (ChooserKind kind, std::function<void (const juce::File&)> onResult)
{
    auto& chooser = kind == ChooserKind::load ? *loadChooser : *saveChooser;
    const int flags = juce::FileBrowserComponent::canSelectFiles
                    | (kind == ChooserKind::load ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode);

    // A cancelled dialog gives an empty File, which both callers take as no choice. Their open
    // flags keep each chooser to one launch at a time.
    chooser.launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& c) { onResult (c.getResult()); });
}
} // namespace ondrix
