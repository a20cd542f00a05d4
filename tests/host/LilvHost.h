#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Runs the built LV2 bundle through lilv, as hosts not made with JUCE do: every port connected
// (the lv2:enabled port to a value the test sets), an input sequence the host fills with nothing
// and an output sequence it reads back after every block.
namespace lilv_host
{
// The lilv world with the built bundle loaded, and the URID map its instances share.
class World
{
public:
    World();
    ~World();

    const LilvPlugin* plugin() const { return found; }
    LilvWorld* world() const { return lilvWorld; }
    LV2_URID map (const char* uri);
    std::string unmap (LV2_URID urid);
    LV2_URID_Map* mapFeature() { return &uridMap; }

private:
    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* found = nullptr;
    std::mutex mapLock;
    std::map<std::string, LV2_URID> urids;
    std::vector<std::string> uris;
    LV2_URID_Map uridMap;
};

// One instance of the plug-in, activated, with its ports connected to buffers for blocks up to
// the given length. run() allocates nothing in the host.
class Instance
{
public:
    Instance (World& world, double sampleRate, int maxBlockSize);
    ~Instance();

    bool valid() const { return instance != nullptr; }

    int numAudioInputs() const { return (int) audioIns.size(); }
    int numAudioOutputs() const { return (int) audioOuts.size(); }
    float* audioInput (int index) { return audioIns[(size_t) index].data(); }
    const float* audioOutput (int index) const { return audioOuts[(size_t) index].data(); }

    // The value of the lv2:enabled port (1 when processing, 0 when bypassed).
    void setEnabled (bool enabled) { enabledValue = enabled ? 1.0f : 0.0f; }

    // Queues a patch:Set of the parameter with this id (in its own units) for the next block.
    void sendParameter (const std::string& id, float value);

    // The plug-in's state as a host saves it through the LV2 state interface (the caller frees it
    // with lilv_state_free), and a restore of such a state.
    LilvState* saveState();
    void restoreState (const LilvState* state);

    // Runs one block; afterwards sentProperties() holds the property of every patch:Set the
    // plug-in wrote to its output sequence in that block.
    void run (int numSamples);
    const std::vector<LV2_URID>& sentProperties() const { return properties; }

private:
    World& owner;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIns, audioOuts;
    std::vector<float> controls;
    float enabledValue = 1.0f;
    std::vector<std::unique_ptr<std::vector<std::uint64_t>>> sequences; // 8-byte aligned
    LV2_Atom_Sequence* inputSequence = nullptr;
    LV2_Atom_Sequence* outputSequence = nullptr;
    std::size_t outputCapacity = 0;
    std::vector<LV2_URID> properties;
    std::vector<std::pair<LV2_URID, float>> pending;
    LV2_Atom_Forge forge {};
    int32_t maxBlock = 0, minBlock = 1, sequenceSize = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeatureEntry {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> features;
    LV2_URID atomSequence = 0, atomChunk = 0, atomObject = 0, atomBlank = 0, patchSet = 0, patchProperty = 0, patchValue = 0;
};
} // namespace lilv_host
