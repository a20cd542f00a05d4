#include "Effect.h"

#include <algorithm>

namespace
{
void run (ondrix::MixableEffectBase& stage, juce::AudioBuffer<float>& buffer)
{
    stage.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}
} // namespace

Effect::Effect()
{
    loCut.setKind (HighOrderFilter::highPass);
    loCut.setOrder (2);
    hiCut.setKind (HighOrderFilter::lowPass);
    hiCut.setOrder (2);

    compressor.setAttack (0.0f);
    compressor.setRelease (360.0f);
    compressor.setRatio (4.0f);

    colorLoShelf.setType (BiquadFilter::lowShelf);
    colorLoShelf.setFrequency (317.5f);
    colorHiShelf.setType (BiquadFilter::highShelf);
    colorHiShelf.setFrequency (1270.0f);

    reverb.setMixLaw (1);
}

void Effect::setIsPowered (bool on)
{
    ondrix::MixableEffectBase::setIsPowered (on);
    inputGain.setIsPowered (on);
    outputGain.setIsPowered (on);
}

void Effect::initialize (const juce::dsp::ProcessSpec& spec)
{
    // A zero maximum would leave the convolutions no room at all; one sample is the least.
    auto stageSpec = spec;
    stageSpec.maximumBlockSize = std::max (1u, spec.maximumBlockSize);
    maxChunkSize = (int) stageSpec.maximumBlockSize;

    inputGain.prepare (stageSpec);
    outputGain.prepare (stageSpec);
    loCut.prepare (stageSpec);
    hiCut.prepare (stageSpec);
    reverb.prepare (stageSpec);
    pedal.prepare (stageSpec);
    amp.prepare (stageSpec);
    desk.prepare (stageSpec);
    compressor.prepare (stageSpec);
    colorLoShelf.prepare (stageSpec);
    colorHiShelf.prepare (stageSpec);

    // The key is copied once per chunk; its storage is taken here so that the audio thread
    // never allocates for it. The channel count covers the side-chain: the processor prepares
    // with the larger of its total input and output channel counts.
    keyChannelCapacity = std::max (2, (int) spec.numChannels);
    keyCopy.setSize (keyChannelCapacity, maxChunkSize, false, true, false);
}

template <typename Fn>
void Effect::forEachChunk (juce::AudioBuffer<float>& buffer, Fn&& fn)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numSamples <= maxChunkSize)
    {
        fn (buffer, 0);
        return;
    }

    for (int start = 0; start < numSamples; start += maxChunkSize)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), numChannels, start,
                                        std::min (maxChunkSize, numSamples - start));
        fn (chunk, start);
    }
}

void Effect::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    forEachChunk (buffer, [this] (juce::AudioBuffer<float>& chunk, int) { run (inputGain, chunk); });
    recordLevels (buffer, inputLevels);
}

void Effect::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    forEachChunk (buffer, [this] (juce::AudioBuffer<float>& chunk, int) { run (outputGain, chunk); });
    recordLevels (buffer, outputLevels);
}

void Effect::processBuffer (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    forEachChunk (buffer, [this] (juce::AudioBuffer<float>& chunk, int start) { processChunk (chunk, start); });
}

void Effect::processChunk (juce::AudioBuffer<float>& chunk, int startInBlock)
{
    run (loCut, chunk);
    run (hiCut, chunk);

    // Taken before the reverb and the drives, so a self key never holds reverb or distortion.
    copyKey (chunk, startInBlock);

    if (reverbPosition == beforePedal)
        run (reverb, chunk);
    run (pedal, chunk);
    if (reverbPosition == afterPedal)
        run (reverb, chunk);
    run (amp, chunk);
    if (reverbPosition == afterAmp)
        run (reverb, chunk);
    run (desk, chunk);
    if (reverbPosition == afterDesk)
        run (reverb, chunk);

    compressor.setKeyBuffer (&keyCopy);
    run (compressor, chunk);

    run (colorLoShelf, chunk);
    run (colorHiShelf, chunk);
}

void Effect::copyKey (const juce::AudioBuffer<float>& chunk, int startInBlock)
{
    const int numSamples = chunk.getNumSamples();
    const juce::AudioBuffer<float>* source = &chunk;
    int sourceStart = 0;

    if (useSidechainKey && sidechainBuffer != nullptr && sidechainBuffer->getNumSamples() > 0)
    {
        source = sidechainBuffer;
        sourceStart = startInBlock;
    }

    // Channels beyond the prepared count would need new storage; the processor never hands
    // more, and the ducker keys on the loudest channel anyway.
    const int numChannels = std::min (source->getNumChannels(), keyChannelCapacity);
    keyCopy.setSize (numChannels, numSamples, false, false, true);

    if (source->hasBeenCleared())
    {
        keyCopy.clear();
        return;
    }

    // A side-chain shorter than the block leaves the rest of the key silent.
    const int available = juce::jlimit (0, numSamples, source->getNumSamples() - sourceStart);
    for (int c = 0; c < numChannels; ++c)
    {
        keyCopy.copyFrom (c, 0, *source, c, sourceStart, available);
        if (available < numSamples)
            keyCopy.clear (c, available, numSamples - available);
    }
}

void Effect::recordLevels (const juce::AudioBuffer<float>& buffer, std::array<PeakLevel, numMeteredChannels>& levels) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // The largest signed sample, not the largest magnitude; 0 for an empty block.
    float first = 0.0f;
    float second = 0.0f;
    if (numChannels > 0 && numSamples > 0)
    {
        first = juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (0), numSamples);
        second = numChannels > 1 ? juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (1), numSamples)
                                 : first;
    }

    levels[0].write (first);
    levels[1].write (second);
}
