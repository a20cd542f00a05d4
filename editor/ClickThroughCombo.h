#pragma once

#include "ComboBoxAttachment.h"
#include "IconButton.h"
#include "ParameterManager.h"
#include "SilentComboLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A choice box that never opens a menu: arrows at both ends step through the choices with
    wrap-around, and the current choice's text is drawn in the middle. */
class ClickThroughCombo : public juce::ComboBox
{
public:
    static constexpr int arrowWidth = 20;

    class ClickThroughComboLnf : public SilentComboLookAndFeel
    {
    public:
        ~ClickThroughComboLnf() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
    };

    ClickThroughCombo (ondrix::ParameterManager& manager, const juce::String& id);
    ~ClickThroughCombo() override;

    void resized() override;
    void showPopup() override;

    /** Selects the previous (-1) or next (+1) item, wrapping round; nothing for an empty box. */
    void step (int direction);

    /** The index one step away from the selected one; with nothing selected, forward gives the
        first item and back the last; -1 when there are no items. */
    static int steppedIndex (int selectedIndex, int numItems, int direction);

    IconButton& getPrevButton() { return prevButton; }
    IconButton& getNextButton() { return nextButton; }

private:
    ondrix::ParameterManager& manager;
    juce::String paramId;
    std::unique_ptr<ondrix::ComboBoxAttachment> attachment;
    IconButton prevButton { IconButton::previous };
    IconButton nextButton { IconButton::next };
    ClickThroughComboLnf lnf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickThroughCombo)
};
