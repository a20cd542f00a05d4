// Every test process runs with a fresh scratch HOME (the preset folder lives under ~/.config)
// and with JUCE's message manager on the main thread.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#ifndef _WIN32
 #include <unistd.h>
#endif

int main (int argc, char** argv)
{
   #ifdef _WIN32
    // Under Wine every run gets a fresh prefix, which is the scratch profile.
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
   #else
    std::string dir = std::string (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "/tmp")
                    + "/emberwick-test-XXXXXX";
    if (::mkdtemp (dir.data()) == nullptr)
        return 2;
    ::setenv ("HOME", dir.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    if (std::getenv ("EMBERWICK_KEEP_TEST_HOME") == nullptr)
        juce::File (dir).deleteRecursively();
    return result;
   #endif
}
