#pragma once

#include "ParameterManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    Writes and restores the session blob for the host.

    The state tree is only ever changed on the thread that owns it: the message thread (or the
    calling thread when there is no message thread). The editor, the preset library and JUCE's
    own parameter flushing all change it there. A host that calls from another thread never
    touches that tree:
    - writing takes a copy of the tree's last settled shape (kept up to date from the owning
      thread under a lock that guards nothing else) and fills in the parameter values as they
      are at the call, read from their atomics;
    - restoring sets every parameter from the blob on the calling thread, so the restore wins
      over every change made before it and each parameter reads its restored value when the call
      returns. The rest of the tree (preset record, editor scale) is handed to the owning
      thread, which takes it over in place and leaves the parameters' and internal values'
      children as they are: the swap sets no value, so it never calls the host from that
      thread. Until then a blob written elsewhere is the restored one; a
      change the owning thread makes to those parts meanwhile is newer and is kept. A host may
      destroy the plug-in on its own thread: destruction waits for a swap in progress, and a
      later one finds nothing to do.
    The only locks taken on the host's thread are that leaf lock and, when it destroys the
    plug-in, the swap's (held by nothing else then), so no lock order against JUCE's own can arise.

    Every blob from outside goes through the bounded reader first; only a complete tree of the
    state type is applied, and a non-finite value never reaches a parameter or the editor scale.
*/
class SessionState : private juce::ValueTree::Listener
{
public:
    static const juce::Identifier scaleProperty;

    explicit SessionState (ondrix::ParameterManager& manager);
    ~SessionState() override;

    void write (juce::MemoryBlock& destination);

    /** Applies a host blob; false (and nothing changed) when it is not a valid state. */
    bool restore (const void* data, int sizeInBytes);

    /** On the owning thread: swaps in a restore from another thread that is still waiting, so
        that what this thread does next comes after it. Elsewhere it does nothing. */
    void settlePendingRestore();

private:
    static bool ownsTreeOnThisThread();
    juce::ValueTree& liveTree() const;

    void fillCurrentValues (juce::ValueTree& tree) const;
    void keepScaleFinite (juce::ValueTree& tree);
    void replaceLiveTree (const juce::ValueTree& tree);
    void applyValuesNow (const juce::ValueTree& tree);
    void setParametersFrom (const juce::ValueTree& tree);
    void refreshMirror();

    void swapInPendingTree();
    void keepNewerPart (juce::ValueTree node, const juce::Identifier& rootProperty);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refreshMirror(); }
    void valueTreeRedirected (juce::ValueTree&) override;

    ondrix::ParameterManager& manager;
    const juce::Identifier stateType;

    juce::CriticalSection mirrorLock;
    juce::ValueTree mirror;       // a private copy of the live tree's last settled shape
    juce::ValueTree pendingTree;  // a restore still to be swapped in on the owning thread
    bool replacingLiveTree = false;  // owning thread only

    // Outlives this object in the messages posted to the owning thread.
    struct SwapGuard
    {
        juce::CriticalSection lock;
        SessionState* owner = nullptr;
    };
    std::shared_ptr<SwapGuard> swapGuard;

    JUCE_DECLARE_NON_COPYABLE (SessionState)
};
