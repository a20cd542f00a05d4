/*
 * Hosts the LV2 bundle directly through lilv's C API. A World loads the bundle and hands out the
 * URIDs, and each Instance built on it instantiates the plug-in, gives its ports memory that stays
 * put, and activates it. Parameter changes queue up until the next run(), which forges them into
 * the input sequence, runs the block and collects the property of each patch:Set found in the
 * output sequence. An Instance keeps a reference to its World and uses its map, so the World must
 * outlive it.
 */
#if EMBERWICK_HAS_LV2
#include "LilvHost.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>

#include <juce_core/juce_core.h>

namespace lilv_host
{
namespace
{
constexpr std::size_t sequenceBytes = 1 << 16;

struct Node
{
    Node (LilvWorld* world, const char* uri) : node (lilv_new_uri (world, uri)) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* node;
};
} // namespace

World::World()
{
    // The plug-in calls back through this raw pointer, so the World must stay at one address while
    // any instance lives.
    uridMap.handle = this;
    uridMap.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<World*> (handle)->map (uri); };

    lilvWorld = lilv_world_new();
    // A bundle URI must end in a slash, or lilv does not resolve the files inside it.
    const auto bundleUri = juce::URL (juce::File (EMBERWICK_LV2_BUNDLE)).toString (false) + "/";
    auto* bundle = lilv_new_uri (lilvWorld, bundleUri.toRawUTF8());
    lilv_world_load_bundle (lilvWorld, bundle);
    lilv_node_free (bundle);

    const Node uri (lilvWorld, EMBERWICK_LV2_URI);
    found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), uri.node);
}

World::~World()
{
    lilv_world_free (lilvWorld);
}

LV2_URID World::map (const char* uri)
{
    // The map is shared by all instances, so calls may come from several threads at once.
    const std::lock_guard<std::mutex> lock (mapLock);
    // URIDs count up from 1 because 0 is reserved as "no URID". The first URI gets 1 and is stored
    // at uris[0]; mapping it again adds nothing and returns 1.
    const auto [it, added] = urids.emplace (uri, (LV2_URID) uris.size() + 1);
    if (added)
        uris.emplace_back (uri);
    return it->second;
}

std::string World::unmap (LV2_URID urid)
{
    const std::lock_guard<std::mutex> lock (mapLock);
    // 0 and numbers never handed out give an empty string.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
}

// If the plug-in is not found or fails to instantiate, the constructor returns early and valid()
// stays false.
Instance::Instance (World& world, double sampleRate, int maxBlockSize)
    : owner (world), maxBlock (maxBlockSize), sequenceSize ((int32_t) sequenceBytes), rate ((float) sampleRate)
{
    atomSequence = world.map (LV2_ATOM__Sequence);
    atomChunk = world.map (LV2_ATOM__Chunk);
    atomObject = world.map (LV2_ATOM__Object);
    atomBlank = world.map (LV2_ATOM__Blank);
    patchSet = world.map (LV2_PATCH__Set);
    patchProperty = world.map (LV2_PATCH__property);
    patchValue = world.map (LV2_PATCH__value);

    const auto intType = world.map (LV2_ATOM__Int), floatType = world.map (LV2_ATOM__Float);
    // The options hold pointers to members, not values, so those members must live as long as the
    // instance. The zeroed entry ends the list.
    options = {
        { LV2_OPTIONS_INSTANCE, 0, world.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, world.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, world.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, world.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    mapFeatureEntry = { LV2_URID__map, world.mapFeature() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    features = { &mapFeatureEntry, &optionsFeature, &boundedFeature, nullptr };

    const auto* plugin = world.plugin();
    if (plugin == nullptr)
        return;
    instance = lilv_plugin_instantiate (plugin, sampleRate, features.data());
    if (instance == nullptr)
        return;

    auto* lw = world.world();
    const Node audioPort (lw, LV2_CORE__AudioPort), controlPort (lw, LV2_CORE__ControlPort),
        atomPort (lw, LV2_ATOM__AtomPort), inputPort (lw, LV2_CORE__InputPort), enabled (lw, LV2_CORE__enabled);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized once, before any port is connected, since a later resize would move the floats the
    // plug-in points to. The index is the port index, so entries of audio and atom ports go
    // unused.
    controls.assign (numPorts, 0.0f);
    const auto* enabledPort = lilv_plugin_get_port_by_designation (plugin, inputPort.node, enabled.node);
    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputPort.node);
        if (lilv_port_is_a (plugin, port, audioPort.node))
        {
            auto& list = isInput ? audioIns : audioOuts;
            // Growing the outer list moves the inner vectors but not their samples, so pointers
            // connected earlier stay valid.
            list.emplace_back ((std::size_t) maxBlockSize, 0.0f);
            lilv_instance_connect_port (instance, i, list.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort.node))
        {
            // 65536 bytes make 8192 elements of 64 bits, which gives the alignment atoms need.
            sequences.push_back (std::make_unique<std::vector<std::uint64_t>> (sequenceBytes / sizeof (std::uint64_t)));
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (sequences.back()->data());
            (isInput ? inputSequence : outputSequence) = sequence;
            lilv_instance_connect_port (instance, i, sequence);
        }
        else if (lilv_port_is_a (plugin, port, controlPort.node))
        {
            // This port reads enabledValue instead of a slot in controls, so setEnabled() takes
            // effect at the next run().
            if (port == enabledPort)
            {
                lilv_instance_connect_port (instance, i, &enabledValue);
                continue;
            }
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            // A port without a default leaves the pointer null and keeps the 0 assigned above.
            if (defaultValue != nullptr)
                controls[i] = lilv_node_as_float (defaultValue);
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (instance, i, &controls[i]);
        }
    }
    // An atom's size excludes its own 8-byte header: 65536 - 8 = 65528.
    outputCapacity = sequenceBytes - sizeof (LV2_Atom);
    // Reserved here so that run() can record properties without allocating.
    properties.reserve (4096);
    pending.reserve (64);
    lv2_atom_forge_init (&forge, world.mapFeature());
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance == nullptr)
        return;
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

LilvState* Instance::saveState()
{
    // Port values are not part of it: every parameter lives in the plug-in's own state.
    const auto noPortValue = [] (const char*, void*, uint32_t*, uint32_t*) -> const void* { return nullptr; };
    return lilv_state_new_from_instance (owner.plugin(), instance, owner.mapFeature(), nullptr, nullptr, nullptr, nullptr,
                                         noPortValue, nullptr, 0, features.data());
}

void Instance::restoreState (const LilvState* state)
{
    // With no callback for setting port values, the restore leaves the control ports as they are.
    lilv_state_restore (state, instance, nullptr, nullptr, 0, features.data());
}

void Instance::sendParameter (const std::string& id, float value)
{
    // Building the URI and mapping it can allocate, so it happens here and not in run(). The id
    // "input_gain" becomes the plug-in's URI followed by ":input_gain".
    pending.emplace_back (owner.map ((std::string (EMBERWICK_LV2_URI) + ":" + id).c_str()), value);
}

// numSamples must not exceed the maxBlockSize given to the constructor, the length of every audio
// buffer.
void Instance::run (int numSamples)
{
    if (inputSequence != nullptr)
    {
        // Starts the sequence afresh each block, so with nothing pending the plug-in sees an empty
        // one and not the last block's events.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputSequence), sequenceBytes);
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        for (const auto& [property, value] : pending)
        {
            // Every change is stamped with frame 0, so all apply from the start of the block, in
            // the order they were queued.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &objectFrame);
        }
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        pending.clear();
    }
    if (outputSequence != nullptr)
    {
        // Before each run the host marks the output as a Chunk whose size is the room available.
        // The plug-in overwrites both when it writes a sequence, so they must be set again every
        // block.
        outputSequence->atom.type = atomChunk;
        outputSequence->atom.size = (uint32_t) outputCapacity;
    }

    lilv_instance_run (instance, (uint32_t) numSamples);

    properties.clear();
    // A type other than Sequence means there are no events to read.
    if (outputSequence == nullptr || outputSequence->atom.type != atomSequence)
        return;
    LV2_ATOM_SEQUENCE_FOREACH (outputSequence, event)
    {
        if (event->body.type != atomObject && event->body.type != atomBlank)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype != patchSet)
            continue;
        const LV2_Atom* property = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, 0);
        // Past the reserved capacity further messages are dropped, because growing the list would
        // allocate. A patch:Set without a usable property is still counted, as 0.
        if (properties.size() < properties.capacity())
            properties.push_back (property != nullptr && property->size == sizeof (LV2_URID)
                                      ? reinterpret_cast<const LV2_Atom_URID*> (property)->body
                                      : 0);
    }
}
} // namespace lilv_host
#endif
