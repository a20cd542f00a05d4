// The processor made, automated and destroyed on a host thread while the message thread delivers
// what that automation and a restore left for it (the parameter tree's flush timer, the session's
// callbacks), as LV2 hosts do. Under ThreadSanitizer or AddressSanitizer any teardown racing the
// message thread shows up as a report.
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST (ProcessorTeardownConcurrent, DestroyedOnAHostThreadWhileTheMessageThreadRuns)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;

    juce::MemoryBlock saved;
    {
        OndrixAudioProcessor source;
        source.parameterManager.setValue ("reverb_blend", 40.0f);
        source.getStateInformation (saved);
    }

    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        std::atomic<bool> done { false };
        std::thread host ([&]
        {
            auto processor = std::make_unique<OndrixAudioProcessor>();
            processor->prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), block);
            juce::MidiBuffer midi;
            if (round % 2 == 1)
                processor->setStateInformation (saved.getData(), (int) saved.getSize());
            for (int b = 0; b < 8 + round % 5; ++b)
            {
                for (auto* param : processor->getParameters())
                    param->setValueNotifyingHost ((float) ((b + param->getParameterIndex()) % 10) / 10.0f);
                buffer.clear();
                processor->processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (round % 3));
            }
            processor.reset();
            done = true;
        });
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return done.load(); }, 20000));
        host.join();
    }
}
