#include "SessionState.h"

#include "StateBlobReader.h"

#include <cmath>
#include <map>
#include <set>

namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier hiddenParamType { "hidden_param" };
const juce::Identifier paramNameProperty { "param_name" };
const juce::Identifier paramValProperty { "param_val" };
} // namespace

const juce::Identifier SessionState::scaleProperty { "scale_fac_id" };

SessionState::SessionState (ondrix::ParameterManager& m)
    : manager (m), stateType (m.getStateType()), swapGuard (std::make_shared<SwapGuard>())
{
    // The owner and the mirror are set before listening starts, so the first callback or write()
    // already finds both filled.
    swapGuard->owner = this;
    mirror = liveTree().createCopy();
    liveTree().addListener (this);
}

SessionState::~SessionState()
{
    {
        // Taking the lock waits for a posted swap that is running; clearing the owner turns later
        // ones into no-ops. This has to precede the rest of the destruction, since a swap uses the
        // manager and the trees.
        const juce::ScopedLock sl (swapGuard->lock);
        swapGuard->owner = nullptr;
    }
    liveTree().removeListener (this);
}

juce::ValueTree& SessionState::liveTree() const
{
    // Returned by reference because JUCE registers listeners on the particular ValueTree object,
    // not on the shared data behind it. A copy would lose them, and the redirect callback comes
    // only from assigning to this object.
    return manager.getValueTreeState()->state;
}

bool SessionState::ownsTreeOnThisThread()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm == nullptr || mm->isThisTheMessageThread();
}

//==============================================================================
void SessionState::write (juce::MemoryBlock& destination)
{
    juce::ValueTree copy;

    if (ownsTreeOnThisThread())
    {
        // A restore still waiting for this thread comes first, so the blob reflects it.
        swapInPendingTree();
        manager.writeHiddenValuesToState();
        copy = manager.getValueTreeState()->copyState();
    }
    else
    {
        // A ValueTree is a handle to shared data, so a plain assignment would let the filling
        // below alter the mirror outside the lock.
        const juce::ScopedLock sl (mirrorLock);
        copy = mirror.createCopy();
    }

    // Runs on a private copy with no lock held, and in both branches, so the parameters' present
    // values win over whatever the copied tree held.
    fillCurrentValues (copy);

    // With false the stream overwrites the block instead of appending to it.
    juce::MemoryOutputStream out (destination, false);
    copy.writeToStream (out);
}

bool SessionState::restore (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    auto tree = ondrix::StateBlobReader::read (data, (size_t) sizeInBytes, stateType);
    if (! tree.isValid())
        return false;

    // Both clean-ups come before the thread split, so the direct path and the parked tree receive
    // the same corrected data.
    manager.sanitiseState (tree);
    keepScaleFinite (tree);

    if (ownsTreeOnThisThread())
    {
        {
            // This restore is newer than a parked one. If that stayed, refreshMirror() below would
            // mirror it and its posted message would later overwrite this state.
            const juce::ScopedLock sl (mirrorLock);
            pendingTree = {};
        }
        replaceLiveTree (tree);
        refreshMirror();
        return true;
    }

    // Values are set before the tree is parked, because the later swap sets none and relies on
    // them being in place.
    applyValuesNow (tree);
    {
        const juce::ScopedLock sl (mirrorLock);
        // The mirror gets its own copy, as pendingTree shares its data with tree and may be edited
        // by keepNewerPart(). If two restores arrive before the message runs, the second replaces
        // the first here; the first message merges it and the second finds nothing.
        mirror = tree.createCopy();
        pendingTree = tree;
    }
    // The message holds the shared guard and not this, so it can safely run after the object is
    // gone.
    juce::MessageManager::callAsync ([guard = swapGuard]
    {
        const juce::ScopedLock sl (guard->lock);
        if (guard->owner != nullptr)
            guard->owner->swapInPendingTree();
    });
    return true;
}

void SessionState::settlePendingRestore()
{
    if (ownsTreeOnThisThread())
        swapInPendingTree();
}

//==============================================================================
void SessionState::fillCurrentValues (juce::ValueTree& tree) const
{
    // Ids whose value is already in the tree. It stops a hidden entry from being written twice and
    // tells the second loop which entries to append.
    std::set<juce::String> written;

    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            const auto id = child[idProperty].toString();
            const auto it = manager.getParameters().find (id);
            if (it != manager.getParameters().end() && it->second.exposedToHost)
            {
                child.setProperty (valueProperty, manager.getValue (id), nullptr);
                written.insert (id);
            }
        }
        else if (child.hasType (hiddenParamType))
        {
            const auto id = child[paramNameProperty].toString();
            const auto it = manager.hiddenValues.find (id);
            if (it != manager.hiddenValues.end() && written.count (id) == 0)
            {
                child.setProperty (paramValProperty, (double) it->second.load (std::memory_order_relaxed), nullptr);
                written.insert (id);
            }
        }
    }

    // A restored blob may lack some entries; the blob still holds every value.
    for (const auto& [id, record] : manager.getParameters())
    {
        if (written.count (id) != 0)
            continue;

        if (record.exposedToHost)
        {
            juce::ValueTree child (paramType);
            child.setProperty (idProperty, id, nullptr);
            child.setProperty (valueProperty, manager.getValue (id), nullptr);
            tree.appendChild (child, nullptr);
        }
        else if (const auto it = manager.hiddenValues.find (id); it != manager.hiddenValues.end())
        {
            juce::ValueTree child (hiddenParamType);
            child.setProperty (paramNameProperty, id, nullptr);
            child.setProperty (paramValProperty, (double) it->second.load (std::memory_order_relaxed), nullptr);
            tree.appendChild (child, nullptr);
        }
    }
}

void SessionState::keepScaleFinite (juce::ValueTree& tree)
{
    // A tree without the property is left without it; only NaN or an infinity is replaced. With a
    // current scale of 1.25, a restored NaN becomes 1.25; with no finite current scale the
    // property is removed.
    if (! tree.hasProperty (scaleProperty) || std::isfinite ((double) tree[scaleProperty]))
        return;

    juce::var current;
    if (ownsTreeOnThisThread())
    {
        current = liveTree()[scaleProperty];
    }
    else
    {
        const juce::ScopedLock sl (mirrorLock);
        current = mirror[scaleProperty];
    }

    if (! current.isVoid() && std::isfinite ((double) current))
        tree.setProperty (scaleProperty, current, nullptr);
    else
        tree.removeProperty (scaleProperty, nullptr);
}

void SessionState::replaceLiveTree (const juce::ValueTree& tree)
{
    const juce::ScopedValueSetter<bool> replacing (replacingLiveTree, true);
    const bool wasLoadingState = manager.loadingState.load();
    manager.loadingState = true;
    manager.stateLoadPending = true;

    manager.getValueTreeState()->replaceState (tree);
    // The value-tree state leaves a parameter alone when its value in real units already equals
    // the tree's, so an on/off or stepped parameter would keep an in-between value a host had
    // sent. Each is set from the tree here, as a restore from another thread sets it.
    setParametersFrom (tree);
    manager.loadLinkDeltas();

    manager.loadingState = wasLoadingState;
}

void SessionState::applyValuesNow (const juce::ValueTree& tree)
{
    const bool wasLoadingState = manager.loadingState.load();
    manager.loadingState = true;
    manager.stateLoadPending = true;

    setParametersFrom (tree);
    manager.applyHiddenValues (tree);

    manager.loadingState = wasLoadingState;
}

void SessionState::setParametersFrom (const juce::ValueTree& tree)
{
    // As the value-tree state reads a tree: a parameter without a child or a value takes its
    // default.
    std::map<juce::String, juce::var> values;
    for (const auto& child : tree)
        if (child.hasType (paramType))
            values[child[idProperty].toString()] = child[valueProperty];

    for (const auto& [id, record] : manager.getParameters())
    {
        auto* parameter = manager.getParam (id);
        if (parameter == nullptr)
            continue;

        const auto it = values.find (id);
        const auto value = it != values.end() && ! it->second.isVoid()
                               ? (float) (double) it->second
                               : parameter->convertFrom0to1 (parameter->getDefaultValue());
        manager.setValue (id, value);
    }
}

void SessionState::refreshMirror()
{
    if (replacingLiveTree)
        return;

    // Copied before locking to keep the lock short. A restore parked in between is still seen,
    // because pendingTree is tested under the lock.
    auto copy = liveTree().createCopy();

    const juce::ScopedLock sl (mirrorLock);
    // While a restore waits to be swapped in, the mirror is that restore.
    mirror = pendingTree.isValid() ? pendingTree.createCopy() : copy;
}

namespace
{
// A child that holds a parameter's or an internal value's value: its type and id, else nothing.
struct ValueSlot
{
    juce::Identifier type;
    juce::String id;

    bool matches (const juce::ValueTree& child) const
    {
        return child.hasType (type) && child[type == paramType ? idProperty : paramNameProperty].toString() == id;
    }
};

// A child whose id the manager does not know yields an empty slot with an invalid type, so the
// merge treats it as ordinary content.
ValueSlot valueSlotOf (const juce::ValueTree& child, const ondrix::ParameterManager& manager)
{
    if (child.hasType (paramType))
    {
        const auto id = child[idProperty].toString();
        if (manager.getParam (id) != nullptr)
            return { paramType, id };
    }
    else if (child.hasType (hiddenParamType))
    {
        const auto id = child[paramNameProperty].toString();
        if (manager.hiddenValues.count (id) != 0)
            return { hiddenParamType, id };
    }
    return {};
}
} // namespace

void SessionState::swapInPendingTree()
{
    juce::ValueTree tree;
    {
        const juce::ScopedLock sl (mirrorLock);
        // Taking the tree out under the lock means it is merged once, and the lock is free before
        // the merge starts.
        std::swap (tree, pendingTree);
    }

    if (! tree.isValid())
        return;

    {
        const juce::ScopedValueSetter<bool> replacing (replacingLiveTree, true);

        // The parameters and internal values already hold the restored values, or newer ones,
        // and their children in the live tree stay where they are: replacing them would have the
        // value-tree state set each parameter from its child here. Everything else is taken
        // over from the restored tree in place, in the restored tree's order.
        auto& live = liveTree();
        manager.writeHiddenValuesToState();

        // Children before position are final. With live children a, b, X and restored b, Y, a (a
        // and b being parameters), b moves to 0, Y is inserted at 1, a is found at 2, and X, left
        // at 3, is removed.
        int position = 0;
        for (const auto& source : tree)
        {
            const auto slot = valueSlotOf (source, manager);
            int index = -1;
            for (int i = position; i < live.getNumChildren() && index < 0; ++i)
            {
                const auto child = live.getChild (i);
                if (slot.type.isValid() ? slot.matches (child)
                                        : child.hasType (source.getType()) && ! valueSlotOf (child, manager).type.isValid())
                    index = i;
            }

            if (slot.type.isValid())
            {
                if (index < 0)
                    continue;  // a repeated id, already placed
            }
            else
            {
                if (index < 0)
                {
                    live.addChild (juce::ValueTree (source.getType()), position, nullptr);
                    index = position;
                }
                // Copies the contents into the existing child, so handles to that child elsewhere
                // stay attached to the live tree.
                live.getChild (index).copyPropertiesAndChildrenFrom (source, nullptr);
            }
            live.moveChild (index, position, nullptr);
            ++position;
        }

        // What the restored tree does not hold goes, but for the values' own children.
        for (int i = live.getNumChildren(); --i >= position;)
            if (! valueSlotOf (live.getChild (i), manager).type.isValid())
                live.removeChild (i, nullptr);

        // Also removes root properties the restored tree lacks. Newer root edits are not lost,
        // since keepNewerPart() has already put them into that tree.
        live.copyPropertiesFrom (tree, nullptr);
        manager.loadLinkDeltas();
    }
    // Runs after the flag is reset, otherwise it would return at once. pendingTree is empty by now
    // unless another restore has arrived, so the mirror normally follows the merged live tree.
    refreshMirror();
}

void SessionState::keepNewerPart (juce::ValueTree node, const juce::Identifier& rootProperty)
{
    if (replacingLiveTree)
        return;

    const auto& live = liveTree();
    const juce::ScopedLock sl (mirrorLock);
    if (! pendingTree.isValid())
        return;

    // This thread changed the tree after a restore from another thread that is still waiting:
    // the change is the newer one, so the restore takes it over.
    if (node == live)
    {
        if (live.hasProperty (rootProperty))
            pendingTree.setProperty (rootProperty, live[rootProperty], nullptr);
        else
            pendingTree.removeProperty (rootProperty, nullptr);
        return;
    }

    // Climbs to the top-level child holding the change, as parts are carried over whole. A child
    // just removed from the root has no parent and stands for itself.
    while (node.getParent().isValid() && node.getParent() != live)
        node = node.getParent();
    const auto type = node.getType();
    if (type == paramType || type == hiddenParamType)
        return;

    // The part keeps its place in the waiting tree. If it was not there, index is -1, which makes
    // addChild() append; if the live tree no longer has it, it is only removed.
    const auto index = pendingTree.indexOf (pendingTree.getChildWithName (type));
    if (index >= 0)
        pendingTree.removeChild (index, nullptr);
    const auto current = live.getChildWithName (type);
    if (current.isValid())
        pendingTree.addChild (current.createCopy(), index, nullptr);
}

void SessionState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Parameter values are read from the parameters themselves when a blob is written.
    if (tree.hasType (paramType) && property == valueProperty)
        return;
    keepNewerPart (tree, property);
    refreshMirror();
}

void SessionState::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // Under the root the child itself is the changed part; deeper down the parent leads up to it.
    // The root is never passed, so the empty property name goes unused.
    keepNewerPart (parent == liveTree() ? child : parent, {});
    refreshMirror();
}

void SessionState::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    keepNewerPart (parent == liveTree() ? child : parent, {});
    refreshMirror();
}

void SessionState::valueTreeRedirected (juce::ValueTree&)
{
    // A whole tree put in by this thread (a preset applied through the registry) is newer than a
    // restore still waiting.
    if (! replacingLiveTree)
    {
        // Dropped before refreshMirror(), which would otherwise go on mirroring the waiting
        // restore instead of the new tree.
        const juce::ScopedLock sl (mirrorLock);
        pendingTree = {};
    }
    refreshMirror();
}
