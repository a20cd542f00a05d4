/*
 * Draws the preset browser and passes its events on to the shared list code. The manager reports
 * here: a changed library refreshes the lists directly, while a changed preset goes through the
 * forwarder to followPreset. The constructor runs both steps once by hand, so the window opens on
 * the current preset.
 */
#include "PresetWindow.h"

#include "../OndrixLookAndFeel.h"

#include <OndrixFonts.h>

namespace ondrix
{
namespace
{
using Lnf = OndrixLookAndFeel;
} // namespace

//==============================================================================
PresetWindow::PresetModel::PresetListComp::PresetListComp (PresetManager& manager, const PresetManager::Preset& p, int)
    : PresetRow (manager, p)
{
    setRepaintsOnMouseActivity (true);
}

void PresetWindow::PresetModel::PresetListComp::paint (juce::Graphics& g)
{
    // The true argument counts child components as part of the row when testing for the pointer.
    if (selected || isMouseOverOrDragging (true))
    {
        g.setColour (findColour (Lnf::presetItemOutlineColourId, true));
        g.fillRoundedRectangle (highlightBounds (getWidth(), getHeight()), 8.0f);
    }

    g.setColour (findColour (selected ? Lnf::presetItemSelectedTextColourId : Lnf::presetItemTextColourId, true));
    g.setFont (QuicksandRegular.withPointHeight (11.0f));
    g.drawFittedText (preset.name.toString(), textBounds (getWidth(), getHeight()), juce::Justification::centredLeft, 1, 0.0f);
}

void PresetWindow::PresetModel::PresetListComp::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

PresetRow* PresetWindow::PresetModel::createRow (const PresetManager::Preset& preset, int row)
{
    // The list box takes ownership of the new row through refreshComponentForRow.
    return new PresetListComp (presetManager, preset, row);
}

//==============================================================================
void PresetWindow::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto colours = coloursForRow (row, rowIsSelected);

    g.setColour (colours.outline);
    g.fillRoundedRectangle (PresetRow::highlightBounds (width, height), 5.0f);

    g.setColour (colours.text);
    g.setFont (QuicksandMedium.withPointHeight (11.0f));
    g.drawFittedText (getCategoryName (row), PresetRow::textBounds (width, height), juce::Justification::centredLeft, 1, 1.0f);
}

//==============================================================================
PresetWindow::PresetWindow (PresetManager& manager)
    : presetManager (manager),
      presetModel (manager),
      categoryModel (presetList, presetModel, manager),
      font (QuicksandBold.withPointHeight (12.0f)),
      lists (*this, manager, categoryList, categoryModel, presetList, presetModel),
      forwarder ([this] (const PresetManager::Preset& p) { lists.followPreset (p); })
{
    // Registered only once the members exist, because a notification uses both the lists and the
    // forwarder.
    presetManager.addListener (this);
    presetListChanged();
    // Comes after the refresh, so the rows exist before one is selected.
    lists.followPreset (presetManager.getCurrentPreset());
}

PresetWindow::~PresetWindow()
{
    presetManager.removeListener (this);
}

void PresetWindow::paint (juce::Graphics& g)
{
    g.setColour (findColour (Lnf::presetWindowBackgroundColourId, true));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    const auto th = titleHeight();
    g.setColour (findColour (Lnf::presetDividerColourId, true));
    g.fillRect (0, th, getWidth(), 1);
    // The divider takes its position from the laid-out category list, so it follows the width
    // ratio without a calculation of its own.
    g.fillRect (categoryList.getRight(), th, 1, getHeight() - th);

    g.setColour (findColour (Lnf::presetWindowTitleColourId, true));
    g.setFont (font);
    g.drawFittedText ("PRESETS", { 12, 0, juce::jmax (getWidth() - 12, 0), th }, juce::Justification::centredLeft, 1, 0.0f);

    // Set while painting, so the scroll bars take the colour that applies at that moment.
    lists.setScrollBarColour (findColour (Lnf::presetScrollbarColourId, true));
}

void PresetWindow::resized()
{
    // At a height of 400 the title takes 32 and the gap 12, so the lists start at 44 and are 356
    // high; 13 rows then get 27 pixels each.
    lists.layOut (titleHeight() + titleGap, categoryWidthRatio, categoryRows, presetRows);
}

void PresetWindow::mouseMove (const juce::MouseEvent& e)
{
    // As the lists' mouse listener, the window gets their events here besides its own, with
    // positions relative to the component they came from.
    lists.mouseMove (e);
}

void PresetWindow::mouseExit (const juce::MouseEvent&)
{
    // Leaving a child component can also end up here; the next move inside the window sets the
    // hovered row again.
    lists.mouseExit();
}

void PresetWindow::mouseDown (const juce::MouseEvent& e)
{
    lists.mouseDown (e);
}

void PresetWindow::presetListChanged()
{
    // Touches the lists at once, so it has to run on the message thread.
    lists.refresh();
}

void PresetWindow::presetChanged (const PresetManager::Preset& preset)
{
    // May be called from another thread; the forwarder brings the preset to the message thread
    // before a list is touched.
    forwarder.forward (preset);
}
} // namespace ondrix
