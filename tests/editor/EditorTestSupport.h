#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <memory>

namespace editor_test
{
// A processor and, on demand, its editor opened at a stored scale (none: no stored scale).
struct EditorFixture : ::testing::Test
{
    ~EditorFixture() override { editor.reset(); }

    juce::ValueTree& state() { return processor.parameterManager.getValueTreeState()->state; }

    OndrixAudioProcessorEditor& open()
    {
        editor = std::make_unique<OndrixAudioProcessorEditor> (processor);
        return *editor;
    }

    OndrixAudioProcessorEditor& openAt (double storedScale)
    {
        state().setProperty (OndrixAudioProcessorEditor::scaleProperty, storedScale, nullptr);
        return open();
    }

    OndrixEditorComponent& content() { return editor->getEditorComponent(); }

    float value (const juce::String& id) { return processor.parameterManager.getValue (id); }
    void set (const juce::String& id, float v) { processor.parameterManager.setValue (id, v); }

    OndrixAudioProcessor processor;
    std::unique_ptr<OndrixAudioProcessorEditor> editor;
};

// Records the host's view of parameter changes: every change should arrive inside a gesture.
struct GestureRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changed.insert (index);
        if (open.count (index) == 0)
            ungestured.insert (index);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        open.insert (index);
        ++begun[index];
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        open.erase (index);
        ++ended[index];
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> open, changed, ungestured;
    std::map<int, int> begun, ended;
};

// Every component below the root, depth first.
inline void forEachDescendant (juce::Component& root, const std::function<void (juce::Component&)>& visit)
{
    for (auto* child : root.getChildren())
    {
        visit (*child);
        forEachDescendant (*child, visit);
    }
}

inline juce::String boundParameter (juce::Component& c)
{
    return c.getProperties()[ondrix::ParameterManager::COMPONENT_PARAM_ID].toString();
}

// Clicks delivered through the window's peer, as the system would: hit testing, click-through
// labels, mouse listeners and overlays all take part. Points are in window coordinates.
class DesktopClicker
{
public:
    explicit DesktopClicker (juce::Component& window) : window (window)
    {
        window.setVisible (true);
        window.addToDesktop (0);
    }

    ~DesktopClicker()
    {
        juce::ModifierKeys::currentModifiers = {};
        window.removeFromDesktop();
    }

    void click (juce::Point<float> at, juce::ModifierKeys keys = {})
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // A second apart, so that no two clicks make a double-click.
        time += 1000;
        juce::ModifierKeys::currentModifiers = keys;
        const auto type = juce::MouseInputSource::InputSourceType::mouse;
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;
        peer->handleMouseEvent (type, at, keys, pressure, orientation, time);
        peer->handleMouseEvent (type, at, keys.withFlags (juce::ModifierKeys::leftButtonModifier), pressure, orientation,
                                time + 10);
        peer->handleMouseEvent (type, at, keys, pressure, orientation, time + 20);
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A click in the middle of a component, wherever it sits in the window. */
    void click (juce::Component& target, juce::ModifierKeys keys = {})
    {
        click (window.getLocalPoint (&target, target.getLocalBounds().toFloat().getCentre()), keys);
    }

    /** A click at a point of the 830 x 429 layout. */
    void clickDesign (juce::Component& content, juce::Point<float> designPoint, juce::ModifierKeys keys = {})
    {
        click (window.getLocalPoint (&content, designPoint), keys);
    }

private:
    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace editor_test
