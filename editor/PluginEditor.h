#pragma once

#include "EditorComponent.h"
#include "PluginLookAndFeel.h"
#include "ResizeCorner.h"
#include "SessionState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OndrixAudioProcessor;

/**
    The editor window: the 830 x 429 content drawn at a scale between 1.0 and 2.0, resized by its
    corner or by the host at a fixed aspect ratio. The scale lives in the state tree as
    "scale_fac_id", so it travels with the session; it is only read and written here, on the
    message thread, where the processor keeps the tree (the host's state calls never touch it).
*/
class OndrixAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr float minScale = 1.0f;
    static constexpr float maxScale = 2.0f;
    static constexpr float defaultScale = 1.5f;
    static constexpr int baseWidth = OndrixEditorComponent::designWidth;
    static constexpr int baseHeight = OndrixEditorComponent::designHeight;

    /** "scale_fac_id": the state property that holds the scale, shared with the session state. */
    static inline const juce::Identifier& scaleProperty = SessionState::scaleProperty;

    explicit OndrixAudioProcessorEditor (OndrixAudioProcessor& processor);
    ~OndrixAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;

    /** A scale within the limits; anything that is not a finite number gives the default. */
    static float limitScale (double scale);

    /** The scale the window height gives. */
    float getScale() const;

    OndrixEditorComponent& getEditorComponent() noexcept { return editorComponent; }
    ondrix::ResizeCorner* getResizeCorner() noexcept { return resizeCorner.get(); }

private:
    juce::ValueTree& stateTree() const;

    OndrixAudioProcessor& processorRef;
    // Declared before the content, so it outlives every child that draws with it.
    PluginLookAndFeel pluginLookAndFeel;
    OndrixEditorComponent editorComponent;
    std::unique_ptr<ondrix::ResizeCorner> resizeCorner;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrixAudioProcessorEditor)
};
