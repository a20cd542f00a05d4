/*
 * A press hides the layer before calling onClose, and the empty paint keeps it invisible.
 */
#include "WindowCloser.h"

namespace ondrix
{
WindowCloser::WindowCloser() = default;

WindowCloser::~WindowCloser() = default;

void WindowCloser::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
    if (onClose)
        onClose();
}

void WindowCloser::paint (juce::Graphics&) {}
} // namespace ondrix
