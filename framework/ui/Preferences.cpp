#include "Preferences.h"

#include "../PresetFiles.h"
#include "../StateBlobReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
const juce::String Preferences::writeErrorTitle { "File Write Error" };

juce::String Preferences::writeErrorMessage (const juce::File& f)
{
    return "Could not save preferences file to location " + f.getFullPathName()
           + " Check file permissions and that the file exists.";
}

Preferences::Preferences (const juce::File& f, const juce::Identifier& type, juce::ValueTree initialTree, bool useBackgroundThread)
    : treeType (type), file (f), tree (initialTree.isValid() ? initialTree : juce::ValueTree (type))
{
    jassert (tree.hasType (treeType));
    tree.addListener (this);
    // Done before the thread starts, so the first read cannot overlap with a slice.
    load();

    if (useBackgroundThread)
    {
        thread = std::make_unique<juce::TimeSliceThread> (threadName);
        thread->addTimeSliceClient (this);
        thread->startThread (juce::Thread::Priority::low);
    }
}

Preferences::~Preferences()
{
    // The order matters: first no new changes are noted, then no slice can run, and then a change
    // still pending is written here. Weak references are cleared after that save, because it may
    // queue an error message that must find the store gone.
    tree.removeListener (this);

    if (thread != nullptr)
        thread->removeTimeSliceClient (this); // waits for a slice in progress

    if (pendingWrite.exchange (false))
        save();

    masterReference.clear();
    thread.reset();
}

namespace
{
// The regular file a chain of links leads to, so that writing keeps the links; anything else
// (no link, a dangling link, a link to a device) is the path itself.
juce::File writeTarget (const juce::File& file)
{
    auto target = file;
    for (int hops = 0; hops < 40 && target.isSymbolicLink(); ++hops)
        target = target.getLinkedTarget();
    return PresetFiles::isRegularFile (target) ? target : file;
}
} // namespace

juce::int64 Preferences::readModificationTime() const
{
    return file.getLastModificationTime().toMilliseconds();
}

bool Preferences::save()
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || ! file.hasWriteAccess())
    {
        writeFailed();
        return false;
    }

    juce::ValueTree copy;
    {
        const juce::ScopedReadLock sl (lock);
        copy = tree.createCopy();
    }

    // Written beside the file and checked on disk before it takes the file's place; in a folder
    // that takes no new files, a writable file is rewritten in place, checked the same way.
    juce::MemoryOutputStream bytes;
    copy.writeToStream (bytes);

    juce::Time written;
    if (! PresetFiles::writeFile (writeTarget (file), bytes.getData(), bytes.getDataSize(),
                                  PresetFiles::WithoutTemporary::writeInPlace, &written))
    {
        writeFailed();
        return false;
    }

    lastModification = written.toMilliseconds();
    return true;
}

void Preferences::writeFailed()
{
    // The exchange clears the flag as it reads it, so later failures stay silent until
    // setReportWriteError turns reporting on again.
    if (! reportWriteError.exchange (false))
        return;

    const auto title = writeErrorTitle;
    const auto message = writeErrorMessage (file);
    // The save may run on the background thread, so the box is left to the message thread. The
    // weak reference skips it when the store has been destroyed by then.
    juce::MessageManager::callAsync ([self = juce::WeakReference<Preferences> (this), title, message]
    {
        if (auto* store = self.get())
            store->showWriteError (title, message);
    });
}

void Preferences::showWriteError (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("Ok"),
                                  nullptr);
}

bool Preferences::load()
{
    if (file.existsAsFile())
    {
        // The time is taken before the content: a write from outside that lands after it shows
        // as a new time at the next slice instead of passing for the content read here.
        lastModification = readModificationTime();

        // The file may have been written by anyone, and may be a pipe or a device: only a
        // regular file of bounded size is read, and only a well-formed tree is parsed.
        juce::MemoryBlock bytes;
        if (! PresetFiles::readFile (file, StateBlobReader::maxBytes, bytes))
            return false;

        auto stored = StateBlobReader::read (bytes.getData(), bytes.getSize(), treeType);
        if (! stored.isValid())
            return false;

        const juce::ScopedWriteLock sl (lock);
        tree = stored;
        return true;
    }

    if (file.getFullPathName().isEmpty() || ! file.create().wasOk())
        return false;

    return save();
}

int Preferences::useTimeSlice()
{
    if (pendingWrite.exchange (false))
        save();

    if (readModificationTime() != lastModification)
        load();

    return sliceIntervalMs;
}

void Preferences::treeChanged()
{
    if (thread == nullptr)
    {
        save();
        return;
    }

    // Set before the thread is woken, so the slice that follows finds it.
    pendingWrite = true;
    thread->notify();
}

juce::ValueTree Preferences::getTreeCopy() const
{
    const juce::ScopedReadLock sl (lock);
    return tree.createCopy();
}

juce::var Preferences::getProperty (const juce::Identifier& name, const juce::var& defaultValue) const
{
    const juce::ScopedReadLock sl (lock);
    return tree.getProperty (name, defaultValue);
}

void Preferences::setProperty (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedWriteLock sl (lock);
    // Setting a value equal to the present one fires no listener and so causes no write.
    tree.setProperty (name, value, nullptr);
}

void Preferences::update (const std::function<void (juce::ValueTree&)>& change)
{
    const juce::ScopedWriteLock sl (lock);
    change (tree);
}
} // namespace ondrix
