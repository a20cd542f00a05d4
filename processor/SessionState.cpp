#include "SessionState.h"

#include "StateBlobReader.h"

#include <cmath>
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
    swapGuard->owner = this;
    mirror = liveTree().createCopy();
    liveTree().addListener (this);

    for (const auto& [id, record] : manager.getParameters())
        if (record.exposedToHost && manager.getParam (id) != nullptr)
        {
            hostChanges[id];
            manager.getValueTreeState()->addParameterListener (id, this);
        }
}

SessionState::~SessionState()
{
    {
        const juce::ScopedLock sl (swapGuard->lock);
        swapGuard->owner = nullptr;
    }
    for (const auto& change : hostChanges)
        manager.getValueTreeState()->removeParameterListener (change.first, this);
    liveTree().removeListener (this);
}

juce::ValueTree& SessionState::liveTree() const
{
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
        const juce::ScopedLock sl (mirrorLock);
        copy = mirror.createCopy();
    }

    fillCurrentValues (copy);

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

    manager.sanitiseState (tree);
    keepScaleFinite (tree);

    if (ownsTreeOnThisThread())
    {
        {
            const juce::ScopedLock sl (mirrorLock);
            pendingTree = {};
        }
        replaceLiveTree (tree);
        return true;
    }

    applyValuesNow (tree);
    {
        const juce::ScopedLock sl (mirrorLock);
        mirror = tree.createCopy();
        pendingTree = tree;
    }
    juce::MessageManager::callAsync ([guard = swapGuard]
    {
        const juce::ScopedLock sl (guard->lock);
        if (guard->owner != nullptr)
            guard->owner->swapInPendingTree();
    });
    return true;
}

//==============================================================================
void SessionState::fillCurrentValues (juce::ValueTree& tree) const
{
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
    const bool wasLoadingState = manager.loadingState.load();
    manager.loadingState = true;
    manager.stateLoadPending = true;

    manager.getValueTreeState()->replaceState (tree);
    manager.loadLinkDeltas();

    manager.loadingState = wasLoadingState;
}

void SessionState::applyValuesNow (const juce::ValueTree& tree)
{
    const bool wasLoadingState = manager.loadingState.load();
    manager.loadingState = true;
    manager.stateLoadPending = true;

    const auto& parameters = manager.getParameters();
    for (const auto& child : tree)
    {
        const bool isParam = child.hasType (paramType);
        if (! isParam && ! child.hasType (hiddenParamType))
            continue;

        const auto id = child[isParam ? idProperty : paramNameProperty].toString();
        const auto& valueKey = isParam ? valueProperty : paramValProperty;
        const auto it = parameters.find (id);
        if (it == parameters.end() || it->second.exposedToHost != isParam || ! child.hasProperty (valueKey))
            continue;

        manager.setValue (id, (float) (double) child[valueKey]);
    }

    manager.loadingState = wasLoadingState;
}

void SessionState::refreshMirror()
{
    auto copy = liveTree().createCopy();

    const juce::ScopedLock sl (mirrorLock);
    // While a restore waits to be swapped in, the mirror is that restore.
    if (! pendingTree.isValid())
        std::swap (mirror, copy);
}

void SessionState::swapInPendingTree()
{
    juce::ValueTree tree;
    {
        const juce::ScopedLock sl (mirrorLock);
        std::swap (tree, pendingTree);
    }

    if (! tree.isValid())
        return;

    // Values changed since the restore (automation, the editor) stay as they are now.
    for (auto& change : hostChanges)
        change.second.pending = false;
    swapping = true;
    fillCurrentValues (tree);
    replaceLiveTree (tree);
    // A change put back can itself be overtaken by a newer one, which comes round again.
    for (int pass = 0; pass < 4 && putBackHostChanges(); ++pass) {}
    swapping = false;
}

bool SessionState::putBackHostChanges()
{
    bool any = false;
    for (auto& [id, change] : hostChanges)
        if (change.pending.exchange (false, std::memory_order_acquire))
        {
            manager.setValue (id, change.value.load (std::memory_order_relaxed));
            any = true;
        }
    return any;
}

void SessionState::parameterChanged (const juce::String& id, float value)
{
    // The swap's own writes come from this object's thread; only other threads' are noted.
    if (! swapping.load (std::memory_order_acquire) || ownsTreeOnThisThread())
        return;

    const auto it = hostChanges.find (id);
    if (it == hostChanges.end())
        return;
    it->second.value.store (value, std::memory_order_relaxed);
    it->second.pending.store (true, std::memory_order_release);
}

void SessionState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Parameter values are read from the parameters themselves when a blob is written.
    if (tree.hasType (paramType) && property == valueProperty)
        return;
    refreshMirror();
}
