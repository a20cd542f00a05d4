#include "PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Changes from two threads while the background thread writes and reads back: every write
// serialises a copy taken under the lock, and the last change is what ends up in the file.
TEST (PreferencesConcurrentTest, ChangesFromSeveralThreadsWhileTheStoreWrites)
{
    const auto file = freshPrefsFolder().getChildFile ("settings.prefs");
    auto prefs = std::make_unique<ondrix::Preferences> (file, prefsType);
    constexpr int numChanges = 300;

    std::thread writer ([&]
    {
        for (int i = 0; i < numChanges; ++i)
        {
            prefs->setProperty ("counter", i);
            prefs->update ([i] (juce::ValueTree& tree)
            {
                juce::ValueTree child ("Item");
                child.setProperty ("index", i, nullptr);
                tree.appendChild (child, nullptr);
                if (tree.getNumChildren() > 8)
                    tree.removeChild (0, nullptr);
            });
            if (i % 50 == 0)
                juce::Thread::sleep (1);
        }
    });

    for (int i = 0; i < numChanges; ++i)
    {
        prefs->setProperty ("reader", i);
        EXPECT_TRUE (prefs->getTreeCopy().hasType (prefsType));
    }
    writer.join();

    prefs.reset();
    const auto stored = readStored (file);
    EXPECT_EQ ((int) stored["counter"], numChanges - 1);
    EXPECT_EQ ((int) stored["reader"], numChanges - 1);
    EXPECT_EQ (stored.getNumChildren(), 8);
}
} // namespace
