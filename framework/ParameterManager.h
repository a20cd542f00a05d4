#pragma once

#include "OrderedListenerList.h"
#include "ParamData.h"
#include "UpdateFifo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>

namespace ondrix
{
/** The one registry of a processor's parameters: host parameters in a
    juce::AudioProcessorValueTreeState, internal values beside them, access by id in real units,
    per-id listeners and the two change queues that bring every change to the audio thread.
*/
class ParameterManager : public juce::AudioProcessorValueTreeState::Listener,
                         public juce::AsyncUpdater,
                         public juce::ValueTree::Listener
{
public:
    using ParamData = ondrix::ParamData;
    using UpdateFifo = ondrix::UpdateFifo;

    /** The component property in which every parameter control records its parameter id. */
    static inline const juce::Identifier COMPONENT_PARAM_ID { "COMPONENT_ATTACHED_PARAM_ID" };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called on whatever thread changed the parameter, the audio thread included. */
        virtual void parameterChanged (const juce::String& id, float value) = 0;
    };

    /** The listeners of one id, called in the order they were added; adding or removing during
        a call is safe. The audio thread only tries the lock (tryCall): it never waits for a list
        that another thread is using, whose listeners have already heard the change. */
    using LockedListeners = OrderedListenerList<Listener>;

    struct LinkInfo
    {
        juce::String ids[3];
        int kind = 0;
        int mode = 0;
        float delta = 0.0f;
        float gap = 0.0f;
        bool busy = false;
    };

    ParameterManager() = default;
    ~ParameterManager() override;

    void registerParameters (juce::Array<ParamData> records, juce::AudioProcessor& processor, const juce::String& stateType);
    void addParam (ParamData record);

    float getValue (juce::String id) const;
    void setValue (const juce::String& id, float value, bool notify = true);
    void setNormValue (const juce::String& id, float normalised, bool notify = true);
    float getNormalizedValue (juce::String id) const;
    juce::RangedAudioParameter* getParam (const juce::String& id) const;
    void beginChangeGesture (const juce::String& id) const;
    void endChangeGesture (const juce::String& id) const;

    /** Applies a preset blob. Only a well-formed tree of the state type is applied; anything else
        leaves the state as it was and returns false. The parameters that do not follow presets
        keep the audio thread's last view of them, and those named in `held` the value given
        there; neither is announced with the preset's value on the way. */
    bool loadPresetState (const void* data, int sizeInBytes, const std::map<juce::String, float>& held = {});
    void loadLinkDeltas();
    void setLinkDelta (LinkInfo& link, float value) const;

    /** Makes a state tree read from outside safe to apply: keeps only the parts the state
        defines (keepDefinedParts) and replaces non-finite values in its "PARAM" and
        "hidden_param" children by the parameters' current values, so a damaged blob can never
        set one; a finite value too large for a float becomes the end of the parameter's range
        that it lies beyond. */
    void sanitiseState (juce::ValueTree& tree) const;

    /** Declares a root property, or a type of root child, that another part of the plug-in keeps
        in the state tree (the editor scale, the current preset), so that restored trees keep
        it. Declare before any state is restored. */
    void addStateProperty (const juce::Identifier& name);
    void addStateChildType (const juce::Identifier& type);

    /** Drops from a state tree what the state does not define, so a blob's junk is neither
        applied nor saved again: root properties other than the declared ones and the links'
        offsets; root children other than "PARAM" children naming a parameter (the first for
        each id), "hidden_param" children and the first child of each declared type; and,
        inside "PARAM" and "hidden_param" children, every child and every other property. */
    void keepDefinedParts (juce::ValueTree& tree) const;

    /** Brings the tree's "hidden_param" children up to the internal values (before a save). */
    void writeHiddenValuesToState();

    void addParameterListener (juce::StringRef id, Listener* listener);
    void removeParameterListener (juce::StringRef id, Listener* listener);

    /** The change entry point, called for every change on the thread that made it. */
    void parameterChanged (const juce::String& id, float value) override;
    void handleAsyncUpdate() override;
    void valueTreeRedirected (juce::ValueTree&) override;

    /** Sets the internal values from a state tree's "hidden_param" children, as a replaced state
        tree is read. */
    void applyHiddenValues (const juce::ValueTree& tree);

    /** The audio thread's part of change delivery, run at the start of every block: records the
        audio thread, re-announces the ids changed elsewhere and calls each changed parameter's
        `onChange` once with its current value. */
    void dispatchPendingChanges();

    /** True when called on the thread that last ran dispatchPendingChanges. */
    bool isAudioThread() const;

    /** The last value the audio thread saw for an id. */
    float getCurrentValue (const juce::String& id) const;

    const std::map<juce::String, ParamData>& getParameters() const { return parameters; }
    juce::AudioProcessorValueTreeState* getValueTreeState() const { return valueTreeState.get(); }
    juce::String getStateType() const { return stateType; }

    std::atomic<bool> loadingPreset { false };
    std::atomic<bool> loadingState { false };
    std::atomic<bool> stateLoadPending { false };
    juce::AudioProcessorValueTreeState::ParameterLayout parameterLayout;
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    juce::StringArray changedIds;
    UpdateFifo otherThreadFifo;
    UpdateFifo audioThreadFifo;
    std::map<juce::String, ParamData> parameters;
    std::map<juce::String, LockedListeners> parameterListeners;
    juce::Array<LinkInfo> links;
    std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };
    std::map<juce::String, std::atomic<float>> hiddenValues;

private:
    void checkAndCalculateLinks (const juce::String& id, float value);
    bool isExposed (const ParamData& p) const { return p.exposedToHost && p.type >= 0 && p.type <= 3; }

    // The audio thread's view of each record's currentValue, shared with the loading thread.
    std::map<juce::String, std::atomic<float>> currentValues;
    // Each host parameter's raw value, looked up once at registration.
    std::map<juce::String, std::atomic<float>*> rawValues;
    juce::String stateType;
    juce::Array<juce::Identifier> declaredProperties, declaredChildTypes;

    JUCE_DECLARE_NON_COPYABLE (ParameterManager)
};
} // namespace ondrix
