#include "Effect.h"

#include "NonFiniteSamples.h"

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
    // A zero maximum would leave the stages' buffers no room at all; one sample is the least,
    // as for the block driver, which hands this chain no block longer than the maximum. Every
    // stage gets the same maximum, so none of them is ever handed more than it was prepared for.
    auto stageSpec = spec;
    stageSpec.maximumBlockSize = std::max (1u, spec.maximumBlockSize);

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

    // The key is copied once per block; its storage is taken here so that the audio thread
    // never allocates for it. The channel count covers the side-chain: the processor prepares
    // with the larger of its total input and output channel counts.
    keyChannelCapacity = std::max (2, (int) spec.numChannels);
    keyCopy.setSize (keyChannelCapacity, (int) stageSpec.maximumBlockSize, false, true, false);
}

void Effect::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    // A NaN or infinite input sample would stay in the filters' and the reverb's state for
    // good: it counts as silence.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        ondrix::zeroNonFinite (buffer.getWritePointer (c), buffer.getNumSamples());

    run (inputGain, buffer);
    recordLevels (buffer, inputLevels);
}

void Effect::postProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    run (outputGain, buffer);
    recordLevels (buffer, outputLevels);
}

void Effect::processBuffer (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() == 0 || buffer.getNumSamples() == 0)
        return;

    HighOrderFilter::processSeries (loCut, hiCut, buffer);

    // Taken before the reverb and the drives, so a self key never holds reverb or distortion.
    copyKey (buffer);

    if (reverbPosition == beforePedal)
        run (reverb, buffer);
    run (pedal, buffer);
    if (reverbPosition == afterPedal)
        run (reverb, buffer);
    run (amp, buffer);
    if (reverbPosition == afterAmp)
        run (reverb, buffer);
    run (desk, buffer);
    if (reverbPosition == afterDesk)
        run (reverb, buffer);

    compressor.setKeyBuffer (&keyCopy);
    run (compressor, buffer);

    BiquadFilter::processSeries ({ &colorLoShelf, &colorHiShelf }, buffer);
}

void Effect::copyKey (const juce::AudioBuffer<float>& block)
{
    const int numSamples = block.getNumSamples();
    const juce::AudioBuffer<float>* source = &block;
    int sourceStart = 0;

    // The side-chain view spans the whole block the caller handed over, of which this may be
    // one piece.
    if (useSidechainKey && sidechainBuffer != nullptr && sidechainBuffer->getNumSamples() > 0)
    {
        source = sidechainBuffer;
        sourceStart = pieceStart;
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
        if (source != &block)
            ondrix::zeroNonFinite (keyCopy.getWritePointer (c), available);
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
