#pragma once

#include "TestSupport.h"
#include "ui/Preferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

inline const juce::Identifier prefsType { "Settings" };

// A fresh folder for one test's preferences file.
inline juce::File freshPrefsFolder()
{
    static std::atomic<int> counter { 0 };
    auto folder = testing_support::scratchHome().getChildFile ("prefs-" + juce::String (++counter));
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// The tree a preferences file holds, or an invalid tree.
inline juce::ValueTree readStored (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
}

// Writes a tree the way another process would, with a modification time the store has not seen
// (file times may have whole seconds only).
inline void writeFromOutside (const juce::File& file, const juce::ValueTree& tree, double secondsAhead = 5.0)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    file.replaceWithData (out.getData(), out.getDataSize());
    file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (secondsAhead));
}

// A store that records its write-error reports instead of showing them.
class RecordingPreferences : public ondrix::Preferences
{
public:
    using ondrix::Preferences::Preferences;

    void showWriteError (const juce::String& title, const juce::String& message) override
    {
        reports.add (title + "|" + message);
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    juce::StringArray reports;
    bool onMessageThread = true;
};
