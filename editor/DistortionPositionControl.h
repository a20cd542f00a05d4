#pragma once

#include "ComboBoxAttachment.h"
#include "ParameterManager.h"
#include "SilentComboLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** Shows the picture of the selected reverb position; clicks do nothing (the editor's four
    position buttons choose it). */
class DistortionPositionControl : public juce::ComboBox
{
public:
    static constexpr int numPictures = 4;

    class ClickThroughComboLnf : public SilentComboLookAndFeel
    {
    public:
        ClickThroughComboLnf();
        ~ClickThroughComboLnf() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;

        /** The picture for an item index; null outside the pictures (nothing selected). */
        const juce::Drawable* getPicture (int index) const;

    private:
        std::array<std::unique_ptr<juce::Drawable>, numPictures> pictures;
    };

    DistortionPositionControl (ondrix::ParameterManager& manager, const juce::String& id);
    ~DistortionPositionControl() override;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::unique_ptr<ondrix::ComboBoxAttachment> attachment;
    ClickThroughComboLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionPositionControl)
};
