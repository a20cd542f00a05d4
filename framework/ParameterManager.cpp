/*
 * Keeps exposed parameters as host parameters inside a JUCE value-tree state and hidden ones as
 * atomics of its own, copied to and from the same tree. registerParameters builds both and has to
 * run first; until then the methods that use the tree return early or do nothing. A change arrives
 * in parameterChanged, which calls the listeners on the current thread and queues the id.
 * dispatchPendingChanges, run on the audio thread, drains the queues and runs each changed
 * parameter's onChange. loadPresetState filters and repairs a tree, writes the kept values into
 * it, swaps it in and then corrects what the swap left different.
 */
#include "ParameterManager.h"

#include "StateBlobReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace ondrix
{
namespace
{
// These names are part of the saved state: with another spelling, hidden values in existing
// presets would no longer be found.
const juce::Identifier hiddenParamType { "hidden_param" };
const juce::Identifier paramNameProperty { "param_name" };
const juce::Identifier paramValProperty { "param_val" };
// PARAM, id and value have to match the names AudioProcessorValueTreeState uses for its own
// children, because the code here edits those children directly.
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
} // namespace

//==============================================================================
ParameterManager::~ParameterManager()
{
    // A waiting update is dropped first, since handleAsyncUpdate works on the maps and queues that
    // are about to be destroyed.
    cancelPendingUpdate();
    if (valueTreeState != nullptr)
        valueTreeState->state.removeListener (this);
}

// The order is fixed: addParam fills the layout, the state object consumes it, and only then are
// there raw values and parameters to listen to.
void ParameterManager::registerParameters (juce::Array<ParamData> records, juce::AudioProcessor& processor,
                                           const juce::String& type)
{
    stateType = type;

    for (const auto& record : records)
        addParam (record);

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr, juce::Identifier (type),
                                                                           std::move (parameterLayout));

    // Hidden records are not in the layout, so the lookup gives null and they are passed over. The
    // raw pointers belong to valueTreeState and are valid only as long as it lives.
    for (const auto& record : records)
    {
        if (auto* raw = valueTreeState->getRawParameterValue (record.id))
        {
            rawValues.emplace (record.id, raw);
            valueTreeState->addParameterListener (record.id, this);
        }
    }

    // dispatchPendingChanges holds an id at most once in this list, so room for one entry per
    // record means the audio thread need not allocate.
    changedIds.ensureStorageAllocated (records.size());

    for (auto& [id, value] : hiddenValues)
    {
        juce::ValueTree child (hiddenParamType);
        child.setProperty (paramNameProperty, id, nullptr);
        child.setProperty (paramValProperty, (double) value.load(), nullptr);
        valueTreeState->state.appendChild (child, nullptr);
    }

    // The listener is tied to this ValueTree variable rather than to the data behind it, so it
    // stays registered when replaceState assigns another tree.
    valueTreeState->state.addListener (this);
}

// The record is a copy of the caller's, so its label, meta flag and range can be changed here
// before it is stored.
void ParameterManager::addParam (ParamData record)
{
    // Units reach the host only through the value text: the host parameter has no label.
    record.label = {};

    // A parameter named in a link can move others, which the host is told through the meta flag.
    // The flag is fixed when the parameter is built, so links have to be in place before
    // registration.
    for (const auto& link : links)
        for (const auto& linkedId : link.ids)
            if (linkedId == record.id)
                record.meta = true;

    const juce::ParameterID parameterId { record.id, record.versionHint };
    const auto category = (juce::AudioProcessorParameter::Category) record.category;
    std::unique_ptr<juce::RangedAudioParameter> parameter;

    switch (record.type)
    {
        case ParamData::boolType:
        {
            // The lambdas below capture copies of the two functions, not the record, which ends
            // with this call while the parameter lives on.
            auto toText = record.stringFromBool;
            auto fromText = record.boolFromString;
            parameter = std::make_unique<juce::AudioParameterBool> (
                parameterId, record.name, record.defaultValue != 0.0f,
                juce::AudioParameterBoolAttributes()
                    .withLabel (record.label)
                    .withCategory (category)
                    .withMeta (record.meta)
                    .withAutomatable (record.automatable)
                    .withStringFromValueFunction ([toText] (bool v, int n) { return toText ? toText (v, n) : juce::String(); })
                    .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText ? fromText (t) : false; }));
            break;
        }
        case ParamData::intType:
        {
            auto toText = record.stringFromInt;
            auto fromText = record.intFromString;
            // The host type takes whole numbers, so the limits and default lose any fraction: a
            // range of 0.5 to 10.9 becomes 0 to 10.
            parameter = std::make_unique<juce::AudioParameterInt> (
                parameterId, record.name, (int) record.range.start, (int) record.range.end, (int) record.defaultValue,
                juce::AudioParameterIntAttributes()
                    .withLabel (record.label)
                    .withCategory (category)
                    .withMeta (record.meta)
                    .withAutomatable (record.automatable)
                    .withStringFromValueFunction ([toText] (int v, int n) { return toText ? toText (v, n) : juce::String (v); })
                    .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText ? fromText (t) : 0; }));
            break;
        }
        case ParamData::floatType:
        {
            auto toText = record.stringFromValue;
            auto fromText = record.valueFromString;
            parameter = std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
                parameterId, record.name, record.range, record.defaultValue,
                juce::AudioProcessorValueTreeStateParameterAttributes()
                    .withLabel (record.label)
                    .withCategory (category)
                    .withMeta (record.meta)
                    .withAutomatable (record.automatable)
                    .withDiscrete (false)
                    .withBoolean (false)
                    .withStringFromValueFunction ([toText] (float v, int n) { return toText ? toText (v, n) : juce::String (v); })
                    .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText ? fromText (t) : t.getFloatValue(); }));
            break;
        }
        case ParamData::choiceType:
        {
            // Replaces whatever range was declared, so that the value is the choice index: 4
            // choices give 0 to 3 in steps of 1. It is set before the record is stored, so a
            // hidden choice is converted over the same range.
            record.range = juce::NormalisableRange<float> (0.0f, (float) juce::jmax (0, record.choices.size() - 1), 1.0f);
            auto toText = record.stringFromInt;
            auto fromText = record.intFromString;
            parameter = std::make_unique<juce::AudioParameterChoice> (
                parameterId, record.name, record.choices, (int) record.defaultValue,
                juce::AudioParameterChoiceAttributes()
                    .withLabel (record.label)
                    .withCategory (category)
                    .withMeta (record.meta)
                    .withAutomatable (record.automatable)
                    .withStringFromValueFunction ([toText] (int v, int n) { return toText ? toText (v, n) : juce::String (v); })
                    .withValueFromStringFunction ([fromText] (const juce::String& t) { return fromText ? fromText (t) : 0; }));
            break;
        }
        // An unknown type leaves the pointer null: the record is still stored below, but it gets
        // no host parameter and no entry in hiddenValues.
        default:
            break;
    }

    if (parameter != nullptr)
    {
        // For a hidden record the object just built is discarded when this call ends; from then on
        // its value lives in hiddenValues and its conversions use the stored range.
        if (record.exposedToHost)
            parameterLayout.add (std::move (parameter));
        else
            hiddenValues.try_emplace (record.id, record.defaultValue);
    }

    record.currentValue = record.defaultValue;
    currentValues.try_emplace (record.id, record.defaultValue);
    // An id that is already present keeps its first record, and the iterator then points at that
    // entry's key. Queuing the key below lets the first dispatch run onChange with the starting
    // value.
    const auto inserted = parameters.try_emplace (record.id, record).first;
    parameterListeners.try_emplace (record.id);

    // The map's key is queued (not the caller's string), so the audio thread never drops the last
    // reference to an id string.
    audioThreadFifo.addToFIFO (&inserted->first, 1);
}

//==============================================================================
float ParameterManager::getValue (juce::String id) const
{
    // An unknown id throws std::out_of_range. Values come back in real units, not 0 to 1, for host
    // and hidden parameters alike.
    const auto& record = parameters.at (id);
    if (isExposed (record))
    {
        const auto it = rawValues.find (id);
        return it != rawValues.end() ? it->second->load (std::memory_order_relaxed) : 0.0f;
    }
    // Exposed records have no entry in hiddenValues, so the lookup below would throw for them.
    if (record.exposedToHost)
        return 0.0f;
    return hiddenValues.at (id).load (std::memory_order_relaxed);
}

// On the host path the state object's listener call leads back to parameterChanged; a hidden
// parameter has no such route, so it is called directly. NaN and infinity are ignored, and an
// unknown id throws.
void ParameterManager::setValue (const juce::String& id, float value, bool)
{
    const auto& record = parameters.at (id);
    if (! std::isfinite (value))
        return;

    if (record.exposedToHost)
    {
        // The conversion snaps and limits the value to the range: 12 on a range of 0 to 10 is sent
        // as 1.0 and reads back as 10.
        if (auto* p = getParam (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        return;
    }

    const auto it = parameters.find (id);
    // The value is stored before the announcement, because the later dispatch reads it again
    // through getValue instead of carrying it in the queue.
    hiddenValues.at (id).store (value, std::memory_order_relaxed);
    parameterChanged (it->first, value);
}

void ParameterManager::setNormValue (const juce::String& id, float normalised, bool)
{
    const auto& record = parameters.at (id);
    if (! std::isfinite (normalised))
        return;

    if (record.exposedToHost)
    {
        if (auto* p = getParam (id))
            p->setValueNotifyingHost (normalised);
        return;
    }

    // Hidden values are kept in real units: 0.25 on a linear range of 0 to 10 is stored as 2.5.
    // The result is checked again because a range with its own conversion functions can turn a
    // finite input into a non-finite one.
    const auto value = record.range.convertFrom0to1 (normalised);
    if (! std::isfinite (value))
        return;
    const auto it = parameters.find (id);
    hiddenValues.at (id).store (value, std::memory_order_relaxed);
    parameterChanged (it->first, value);
}

float ParameterManager::getNormalizedValue (juce::String id) const
{
    const auto& record = parameters.at (id);
    if (record.exposedToHost)
    {
        // Converts the real-unit value instead of returning p->getValue(), which can lie between
        // steps: a switch the host set to 0.7 has the real value 1 and gives 1 here.
        if (auto* p = getParam (id))
            return p->convertTo0to1 (getValue (id));
        return 0.0f;
    }
    return record.range.convertTo0to1 (hiddenValues.at (id).load (std::memory_order_relaxed));
}

juce::RangedAudioParameter* ParameterManager::getParam (const juce::String& id) const
{
    // Null means there is no host parameter: the id is unknown or hidden, or registration has not
    // happened yet. loadPresetState relies on this to tell hidden parameters apart.
    const auto it = parameters.find (id);
    if (it == parameters.end() || ! it->second.exposedToHost || valueTreeState == nullptr)
        return nullptr;
    return valueTreeState->getParameter (id);
}

void ParameterManager::beginChangeGesture (const juce::String& id) const
{
    const auto& record = parameters.at (id);
    // The host knows nothing of hidden parameters, so a gesture on one does nothing. Each begin
    // needs its matching endChangeGesture.
    if (record.exposedToHost)
        if (auto* p = getParam (id))
            p->beginChangeGesture();
}

void ParameterManager::endChangeGesture (const juce::String& id) const
{
    const auto& record = parameters.at (id);
    if (record.exposedToHost)
        if (auto* p = getParam (id))
            p->endChangeGesture();
}

//==============================================================================
bool ParameterManager::loadPresetState (const void* data, int sizeInBytes, const std::map<juce::String, float>& held)
{
    // False is returned before any parameter or state has been touched, here as well as for a blob
    // that yields no valid tree.
    if (data == nullptr || sizeInBytes <= 0 || valueTreeState == nullptr)
        return false;

    auto tree = StateBlobReader::read (data, (size_t) sizeInBytes, juce::Identifier (stateType));
    if (! tree.isValid())
        return false;

    // Runs before the kept values are merged in, as it also removes repeated PARAM children and so
    // leaves one per id for the loop below to find.
    sanitiseState (tree);

    // The values kept through the load go into the tree first, so the host never hears the
    // preset's value of such a parameter on the way.
    auto kept = held;
    // Values passed in by the caller win, since try_emplace leaves them alone. The others come
    // from currentValues, which the audio thread does not update while a preset is loading.
    for (const auto& [id, record] : parameters)
        if (! record.followsPresets)
            kept.try_emplace (id, currentValues.at (id).load (std::memory_order_relaxed));

    for (const auto& [id, value] : kept)
    {
        // Hidden parameters have no PARAM child to write to; their kept values are set after the
        // swap.
        if (getParam (id) == nullptr)
            continue;
        bool found = false;
        for (auto child : tree)
            if (child.hasType (paramType) && child[idProperty].toString() == id)
            {
                child.setProperty (valueProperty, value, nullptr);
                found = true;
            }
        // A preset that lacks the parameter gets a child for it, so that the swap finds the kept
        // value to read.
        if (! found)
            tree.appendChild (juce::ValueTree (paramType, { { idProperty, id }, { valueProperty, value } }), nullptr);
    }

    // The earlier flags are remembered and put back, not simply cleared, so a load started inside
    // another one does not end the outer one's protection.
    const bool wasLoadingPreset = loadingPreset.load();
    const bool wasLoadingState = loadingState.load();
    loadingPreset = true;
    loadingState = true;
    // Stays set after this method returns. The changes queued by the load reach the audio thread
    // only at its next dispatch, and until then links must not be recalculated from them.
    stateLoadPending = true;

    // Sets the host parameters from the tree and, through valueTreeRedirected, the hidden ones
    // too. The link offsets are read afterwards because they are properties of the new tree.
    valueTreeState->replaceState (tree);
    loadLinkDeltas();

    loadingState = wasLoadingState;
    loadingPreset = wasLoadingPreset;

    // A hidden parameter is set again in any case, since the swap may have given it the preset's
    // value; a host parameter only when it is not exactly at the kept position.
    for (const auto& [id, value] : kept)
    {
        auto* p = getParam (id);
        if (p == nullptr || p->getValue() != p->convertTo0to1 (value))
            setValue (id, value);
    }

    // The value-tree state leaves a host parameter alone when its value in real units already
    // equals the tree's, so an on/off or stepped one would keep an in-between value a host had
    // sent; each is set from the tree here, as a new instance loading the preset reads it.
    for (const auto& [id, record] : parameters)
    {
        if (! record.followsPresets || kept.count (id) != 0)
            continue;
        // Hidden children carry param_name instead of id, so hidden parameters are normally not
        // found here; applyHiddenValues has already dealt with them.
        const auto child = valueTreeState->state.getChildWithProperty (idProperty, id);
        if (! child.isValid() || ! child.hasProperty (valueProperty))
            continue;
        const auto value = (float) (double) child[valueProperty];
        // A switch left at 0.7 with a preset value of 1 is compared as 0.7 against 1 and gets set;
        // one already at 1 is skipped, which spares the host a needless notification.
        if (record.exposedToHost)
            if (auto* p = getParam (id); p == nullptr || p->getValue() == p->convertTo0to1 (value))
                continue;
        setValue (id, value);
    }
    return true;
}

void ParameterManager::loadLinkDeltas()
{
    if (valueTreeState == nullptr)
        return;
    // The third id of a link names its property: "gain" is read from "gain_delta". A state without
    // the property gives 0, so an offset from the state before does not linger.
    for (auto& link : links)
        link.delta = (float) valueTreeState->state.getProperty (link.ids[2] + "_delta", 0.0f);
}

void ParameterManager::setLinkDelta (LinkInfo& link, float value) const
{
    // The offset is written to the tree as well as to the link, so that a saved state carries it
    // and loadLinkDeltas can read it back.
    if (valueTreeState != nullptr)
        valueTreeState->state.setProperty (link.ids[2] + "_delta", value, nullptr);
    link.delta = value;
}

void ParameterManager::addStateProperty (const juce::Identifier& name)
{
    // Names have to be declared before a preset is loaded, or keepDefinedParts removes the
    // property from the incoming tree.
    declaredProperties.addIfNotAlreadyThere (name);
}

void ParameterManager::addStateChildType (const juce::Identifier& type)
{
    // A declared child keeps its whole content, which is not filtered, but only the first child of
    // each type survives a load.
    declaredChildTypes.addIfNotAlreadyThere (type);
}

// Reduces a loaded tree to what this class knows: declared properties, link offsets, one PARAM
// child per known id, the hidden children and one child per declared type. It edits the tree in
// place.
void ParameterManager::keepDefinedParts (juce::ValueTree& tree) const
{
    const auto keepOnly = [] (juce::ValueTree& child, const juce::Identifier& first, const juce::Identifier& second)
    {
        child.removeAllChildren (nullptr);
        // Counts down because removing a property shifts the ones after it.
        for (int i = child.getNumProperties(); --i >= 0;)
        {
            const auto name = child.getPropertyName (i);
            if (name != first && name != second)
                child.removeProperty (name, nullptr);
        }
    };

    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName (i);
        const bool isLinkOffset = std::any_of (links.begin(), links.end(),
                                               [&name] (const LinkInfo& l) { return name.toString() == l.ids[2] + "_delta"; });
        if (! declaredProperties.contains (name) && ! isLinkOffset)
            tree.removeProperty (name, nullptr);
    }

    std::set<juce::String> paramIds;
    juce::Array<juce::Identifier> declaredChildrenSeen;
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild (i);
        bool keep = false;

        if (child.hasType (paramType))
        {
            const auto id = child[idProperty].toString();
            const auto record = parameters.find (id);
            // The first child for an id wins; insert reports false for a repeat, which is then
            // removed.
            keep = record != parameters.end() && paramIds.insert (id).second;
            if (keep)
                keepOnly (child, idProperty, valueProperty);
        }
        else if (child.hasType (hiddenParamType))
        {
            // Kept even when it names no parameter: such a child ends the reading of the ones
            // after it (valueTreeRedirected).
            keep = true;
            keepOnly (child, paramNameProperty, paramValProperty);
        }
        else if (declaredChildTypes.contains (child.getType()))
        {
            keep = declaredChildrenSeen.addIfNotAlreadyThere (child.getType());
        }

        // The index moves on only past a kept child, since a removal brings the next child into
        // the same place.
        if (keep)
            ++i;
        else
            tree.removeChild (i, nullptr);
    }
}

// Repairs values that cannot be held as a finite float. A value that is merely out of range, such
// as 50 on 0 to 10, passes through unchanged here.
void ParameterManager::sanitiseState (juce::ValueTree& tree) const
{
    keepDefinedParts (tree);

    for (auto child : tree)
    {
        const bool isParam = child.hasType (paramType);
        const bool isHidden = child.hasType (hiddenParamType);
        if (! isParam && ! isHidden)
            continue;

        const auto& valueKey = isParam ? valueProperty : paramValProperty;
        if (! child.hasProperty (valueKey))
            continue;

        const auto value = (double) child[valueKey];
        // Finite is not enough, because the tree holds doubles that are later cast to float: 1e300
        // is a finite double but beyond the largest float.
        if (std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max())
            continue;

        const auto id = child[isParam ? idProperty : paramNameProperty].toString();
        const auto record = parameters.find (id);
        if (record == parameters.end())
        {
            // Only a hidden child can get here, as PARAM children with unknown ids are already
            // gone. The child itself stays, since it still ends the reading in applyHiddenValues.
            child.removeProperty (valueKey, nullptr);
        }
        else if (std::isfinite (value))
        {
            // Past the range, as any value beyond it is taken.
            auto* p = getParam (id);
            // On a range of 0 to 10, 1e300 becomes 10 and -1e300 becomes 0. A hidden parameter has
            // no host object, so its record supplies the range.
            const auto& range = p != nullptr ? p->getNormalisableRange() : record->second.range;
            child.setProperty (valueKey, (double) (value > 0.0 ? range.end : range.start), nullptr);
        }
        else
        {
            // NaN and infinity point to no end of the range, so the parameter's present value is
            // written and the load leaves it where it is.
            child.setProperty (valueKey, (double) getValue (id), nullptr);
        }
    }
}

// Setting a hidden value changes only its atomic, so the tree lags behind until this runs; it has
// to be called before the tree is saved.
void ParameterManager::writeHiddenValuesToState()
{
    if (valueTreeState == nullptr)
        return;

    auto& state = valueTreeState->state;
    for (const auto& [id, value] : hiddenValues)
    {
        juce::ValueTree target;
        for (auto child : state)
            if (child.hasType (hiddenParamType) && child[paramNameProperty].toString() == id)
            {
                target = child;
                break;
            }

        // A loaded state may have lacked this child, in which case a new one is added.
        if (! target.isValid())
        {
            target = juce::ValueTree (hiddenParamType);
            target.setProperty (paramNameProperty, id, nullptr);
            state.appendChild (target, nullptr);
        }
        target.setProperty (paramValProperty, (double) value.load (std::memory_order_relaxed), nullptr);
    }
}

// Called when the state variable is given another tree. During loadPresetState that happens inside
// replaceState, so the loading flags are still set while the hidden values are applied.
void ParameterManager::valueTreeRedirected (juce::ValueTree&)
{
    if (valueTreeState != nullptr)
        applyHiddenValues (valueTreeState->state);
}

void ParameterManager::applyHiddenValues (const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType (hiddenParamType))
            continue;

        const auto name = child[paramNameProperty].toString();
        const auto it = parameters.find (name);
        // An unknown name ends the reading instead of being skipped: with children A, unknown, B,
        // A is set and B keeps its present value.
        if (it == parameters.end())
            return;

        // A child without a value resets the parameter to its default.
        const auto value = child.hasProperty (paramValProperty) ? (float) (double) child[paramValProperty]
                                                                 : it->second.defaultValue;
        setValue (name, value);
    }
}

//==============================================================================
void ParameterManager::addParameterListener (juce::StringRef id, Listener* listener)
{
    // Lists are created by addParam alone, so an id that has not been registered throws.
    parameterListeners.at (juce::String (id)).add (listener);
}

void ParameterManager::removeParameterListener (juce::StringRef id, Listener* listener)
{
    // Removing takes the list's lock and therefore waits for a call in progress on another thread;
    // after it returns the listener gets no further call for this id.
    parameterListeners.at (juce::String (id)).remove (listener);
}

bool ParameterManager::isAudioThread() const
{
    // The audio thread is whichever thread last ran dispatchPendingChanges; before the first run
    // the answer is false for any thread.
    const auto audio = audioThreadId.load (std::memory_order_relaxed);
    return audio != nullptr && audio == juce::Thread::getCurrentThreadId();
}

float ParameterManager::getCurrentValue (const juce::String& id) const
{
    // This is the value the audio thread last took over, starting from the default. It can differ
    // from getValue while a change is still queued or a preset is loading.
    return currentValues.at (id).load (std::memory_order_relaxed);
}

void ParameterManager::parameterChanged (const juce::String& id, float value)
{
    const auto listeners = parameterListeners.find (id);
    if (listeners == parameterListeners.end())
        throw std::out_of_range ("unknown parameter id");

    // The audio thread never waits for a listener list that another thread is using.
    const bool onAudioThread = isAudioThread();
    const auto notify = [&id, value] (Listener& l) { l.parameterChanged (id, value); };
    // If another thread holds the list, tryCall reaches no listener for this change; the id is
    // still queued below, so onChange is not affected.
    if (onAudioThread)
        listeners->second.tryCall (notify);
    else
        listeners->second.call (notify);

    const auto& key = listeners->first;
    if (onAudioThread)
    {
        // Links are left alone during a state load and until the dispatch that follows it, as the
        // loaded values and offsets already belong together.
        if (! loadingState.load (std::memory_order_relaxed) && ! stateLoadPending.load (std::memory_order_relaxed))
            checkAndCalculateLinks (key, value);
        if (! loadingPreset.load (std::memory_order_relaxed))
            currentValues.at (key).store (value, std::memory_order_relaxed);
        audioThreadFifo.addToFIFO (&key, 1);
    }
    else
    {
        // Only the id is queued. The audio thread later calls this method again for it, so
        // listeners hear of such a change twice: once here and once on the audio thread.
        otherThreadFifo.addToFIFO (&key, 1);
    }
}

void ParameterManager::checkAndCalculateLinks (const juce::String&, float)
{
    // No links are declared in this system.
}

void ParameterManager::handleAsyncUpdate()
{
    // The first queue has a single reader: once an audio thread runs, only it drains the queue.
    if (audioThreadId.load (std::memory_order_relaxed) != nullptr)
        return;

    // Announcing an id here queues it again (this is not the audio thread), so only the ids
    // that were waiting when the drain began are taken; the re-queued ones wait for the audio
    // thread.
    juce::StringArray waiting;
    juce::String id;
    // The capacity limit ends the loop even if other threads keep adding ids during the drain.
    while (waiting.size() < UpdateFifo::capacity && otherThreadFifo.readFromFIFO (&id, 1) == 1)
        waiting.add (id);

    for (const auto& waitingId : waiting)
        parameterChanged (waitingId, getValue (waitingId));
}

// Has to run on the audio thread, which it records as such. The first queue is drained before the
// second because parameterChanged moves its ids there, so a change from another thread reaches
// onChange in the same pass.
void ParameterManager::dispatchPendingChanges()
{
    // Stored on every call, as a host may move processing to a different thread.
    audioThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    blocksDispatched.fetch_add (1, std::memory_order_relaxed);

    juce::String id;
    // The value is read now, not when the id was queued. A parameter set to 2 and then 5 is queued
    // twice and announced twice as 5, and its onChange runs once.
    while (otherThreadFifo.readFromFIFO (&id, 1) == 1)
        parameterChanged (id, getValue (id));

    while (audioThreadFifo.readFromFIFO (&id, 1) == 1)
        if (! changedIds.contains (id))
            changedIds.add (id);

    // A callback that changes a parameter queues that id for the next pass; changedIds is not
    // altered during this loop.
    for (const auto& changed : changedIds)
    {
        const auto& record = parameters.at (changed);
        if (record.onChange)
            record.onChange (getValue (changed));
    }

    // Cleared only after both queues are drained, so the changes of a finished load have passed
    // without link calculation.
    if (! loadingPreset.load (std::memory_order_relaxed) && ! loadingState.load (std::memory_order_relaxed))
        stateLoadPending.store (false, std::memory_order_relaxed);

    // Empties the list but keeps its storage, so the next pass can fill it without allocating.
    changedIds.clearQuick();
}
} // namespace ondrix
