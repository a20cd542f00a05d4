#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ondrix
{
/**
    A tree of settings kept in a file of its own. Every change to the tree marks it for writing;
    a background time-slice job writes it (any number of changes within one slice make one
    write) and reads the file back when another process or instance has rewritten it. Without a
    background thread every change is written at once on the thread that made it.

    The tree is shared between the changing threads and the writer, so it is reached only
    through this class: reads and changes hold the store's lock. A write serialises a copy taken
    under the lock into a temporary file beside the target and then replaces the target, so a
    reader never sees a half-written file; a file that is a link is written where the link
    leads, and in a folder that takes no new files the file is rewritten in place. A failed write returns false and, while
    `reportWriteError` is set, is reported once in a message box on the message thread.
    Destruction writes a change that is still pending.
*/
class Preferences : private juce::ValueTree::Listener, private juce::TimeSliceClient
{
public:
    static constexpr int sliceIntervalMs = 500;
    static inline const juce::String threadName { "Preferences Watcher Thread" };
    static inline const juce::String loadErrorMessage { "Could not load preferences file from location " };

    /** Keeps `initialTree` (a tree of type `treeType`, made empty when invalid) in `file`, and
        reads the file at once: a stored tree of the right type replaces the initial one, a
        missing file is created with it. With `useBackgroundThread` the file work runs on a
        low-priority thread of the store's own. */
    Preferences (const juce::File& file, const juce::Identifier& treeType, juce::ValueTree initialTree = {},
                 bool useBackgroundThread = true);
    ~Preferences() override;

    juce::File getFile() const { return file; }

    /** Writes the tree to the file; true once the whole file is in place. */
    bool save();
    /** Replaces the tree from the file (true), or creates a missing file from the tree (true
        when that write succeeds). A file that holds no tree of the store's type is left alone
        and the tree kept (false). */
    bool load();

    /** A deep copy of the tree as it is now. */
    juce::ValueTree getTreeCopy() const;
    juce::var getProperty (const juce::Identifier& name, const juce::var& defaultValue = {}) const;
    void setProperty (const juce::Identifier& name, const juce::var& value);
    /** Runs `change` on the tree under the store's lock; every change it makes is written. */
    void update (const std::function<void (juce::ValueTree&)>& change);

    /** Whether the next failed write shows a message box (set at construction). */
    void setReportWriteError (bool shouldReport) noexcept { reportWriteError = shouldReport; }

    static const juce::String writeErrorTitle;
    static juce::String writeErrorMessage (const juce::File& file);

protected:
    /** Shows the write error; called on the message thread. */
    virtual void showWriteError (const juce::String& title, const juce::String& message);

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { treeChanged(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { treeChanged(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { treeChanged(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { treeChanged(); }
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    int useTimeSlice() override;

    void treeChanged();
    void writeFailed();
    juce::int64 readModificationTime() const;

    juce::Identifier treeType;
    juce::ReadWriteLock lock;
    juce::File file;
    std::atomic<juce::int64> lastModification { 0 };
    juce::ValueTree tree;
    std::unique_ptr<juce::TimeSliceThread> thread;
    std::atomic<bool> pendingWrite { false };
    std::atomic<bool> reportWriteError { true };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Preferences)
    JUCE_DECLARE_NON_COPYABLE (Preferences)
};
} // namespace ondrix
