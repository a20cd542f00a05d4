// The Linux build talks to JACK: with a JACK server running, JUCE's device manager (in the
// configuration the Standalone is built with) lists and opens a JACK device.
#include "TestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <gtest/gtest.h>

#if EMBERWICK_HAS_LV2
 #include <algorithm>
 #include <csignal>
 #include <string>
 #include <vector>
 #include <spawn.h>
 #include <sys/wait.h>
 #include <unistd.h>

extern char** environ;

namespace
{
// A JACK server with the dummy driver and a name of its own, stopped when the test ends.
class JackServer
{
public:
    explicit JackServer (const juce::String& name)
    {
        const juce::StringArray args { EMBERWICK_JACKD, "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" };
        std::vector<std::string> storage;
        for (const auto& a : args)
            storage.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : storage)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        if (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = -1;
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
    }

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
};
} // namespace

TEST (Jack, DeviceManagerListsAndOpensJackWhileAServerRuns)
{
    const auto name = "emberwick-test-" + juce::String ((int) ::getpid());
    ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    JackServer server (name);
    ASSERT_TRUE (server.started());

    juce::AudioDeviceManager manager;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    manager.createAudioDeviceTypes (types);
    juce::AudioIODeviceType* jack = nullptr;
    for (auto* type : types)
        if (type->getTypeName() == "JACK")
            jack = type;
    ASSERT_NE (jack, nullptr);

    // The server's own ports appear as the device "system" once it is up.
    ASSERT_TRUE (testing_support::pumpUntil ([&] {
        jack->scanForDevices();
        return jack->getDeviceNames (false).contains ("system");
    }, 20000));

    std::unique_ptr<juce::AudioIODevice> device (jack->createDevice ("system", "system"));
    ASSERT_NE (device, nullptr);
    juce::BigInteger channels;
    channels.setRange (0, 2, true);
    EXPECT_EQ (device->open (channels, channels, 48000.0, 256), juce::String());
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    device->close();
}

// The Standalone is built with JUCE's JACK support, which loads the JACK library at run time.
TEST (Jack, StandaloneLoadsJackAtRunTime)
{
    juce::MemoryBlock binary;
    ASSERT_TRUE (juce::File (EMBERWICK_STANDALONE).loadFileAsData (binary));
    const juce::String library ("libjack.so.0");
    const auto* begin = static_cast<const char*> (binary.getData());
    const auto* end = begin + binary.getSize();
    EXPECT_NE (std::search (begin, end, library.toRawUTF8(), library.toRawUTF8() + library.length()), end);
}
#endif
