/*
 * Arrow clicks go through step, which gets the wrapped neighbour from steppedIndex and selects it;
 * the attachment links the selection with the parameter. The look-and-feel draws the text alone.
 */
#include "ClickThroughCombo.h"

#include "ParameterBinding.h"

ClickThroughCombo::ClickThroughComboLnf::~ClickThroughComboLnf() = default;

void ClickThroughCombo::ClickThroughComboLnf::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int,
                                                            int, juce::ComboBox& box)
{
    g.setColour (findColour (PluginLookAndFeel::comboTextColourId));
    g.setFont (getComboBoxFont (box));
    g.drawText (box.getText(), juce::Rectangle<int> (0, 1, width, height), juce::Justification::centred, true);
}

ClickThroughCombo::ClickThroughCombo (ondrix::ParameterManager& m, const juce::String& id) : manager (m), paramId (id)
{
    attachment = bindChoiceBox (*this, manager, paramId);

    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    prevButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    setLookAndFeel (&lnf);
}

ClickThroughCombo::~ClickThroughCombo()
{
    // lnf is a member and dies before the ComboBox base, so the base must let go of it first.
    setLookAndFeel (nullptr);
}

int ClickThroughCombo::steppedIndex (int selectedIndex, int numItems, int direction)
{
    if (numItems <= 0)
        return -1;
    if (selectedIndex < 0)
        return direction > 0 ? 0 : numItems - 1;

    // The remainder keeps its sign: back from 0 of 4 gives -1 and so 3; forward from 3 gives 4 % 4
    // = 0.
    const auto index = (selectedIndex + direction) % numItems;
    return index < 0 ? numItems - 1 : index;
}

void ClickThroughCombo::step (int direction)
{
    const auto index = steppedIndex (getSelectedItemIndex(), getNumItems(), direction);
    if (index < 0)
        return;

    // Selection goes by item id, which need not equal the index.
    setSelectedId (getItemId (index), juce::sendNotificationAsync);
    repaint();
}

void ClickThroughCombo::resized()
{
    prevButton.setBounds (0, 0, arrowWidth, getHeight());
    nextButton.setBounds (getWidth() - arrowWidth, 0, arrowWidth, getHeight());
}

void ClickThroughCombo::showPopup() {}
