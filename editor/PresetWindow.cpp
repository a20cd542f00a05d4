/*
 * Paints the preset browser's rows, background and divider, and hands layout, refreshing and mouse
 * events to the shared lists object. The window listens to the preset manager from construction to
 * destruction, so the manager must outlive it. A changed preset list refreshes the lists; a
 * changed preset goes to the forwarder, whose callback makes the lists follow it.
 */
#include "PresetWindow.h"

#include "BinaryData.h"
#include "OndrixLookAndFeel.h"
#include "Stylesheet.h"

namespace
{
using Ids = ondrix::OndrixLookAndFeel;
using Row = ondrix::PresetRow;

juce::Font listFont()
{
    return Stylesheet::ABeeZeeRegular.withPointHeight (10.0f);
}
} // namespace

//==============================================================================
PresetWindow::PresetModel::PresetListComp::PresetListComp (ondrix::PresetManager& m, const Preset& p) : Row (m, p) {}

void PresetWindow::PresetModel::PresetListComp::paint (juce::Graphics& g)
{
    if (selected || isMouseOverOrDragging (true))
    {
        g.setColour (findColour (Ids::presetItemOutlineColourId));
        g.drawRoundedRectangle (highlightBounds (getWidth(), getHeight()), 5.0f, 1.0f);
    }

    g.setFont (listFont());
    g.setColour (findColour (selected ? Ids::presetItemSelectedTextColourId : Ids::presetItemTextColourId));
    // A minimum scale of 0 selects JUCE's default, so a long name may be squeezed a little before
    // it is cut short; the category rows pass 1 and are never squeezed.
    g.drawFittedText (preset.name.toString().toLowerCase(), textBounds (getWidth(), getHeight()),
                      juce::Justification::centredLeft, 1, 0.0f);
}

ondrix::PresetRow* PresetWindow::PresetModel::createRow (const Preset& preset, int)
{
    // Returned as a bare pointer: nothing in this class deletes the row.
    return new PresetListComp (presetManager, preset);
}

//==============================================================================
void PresetWindow::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    const auto colours = coloursForRow (row, isSelected);

    // The outline is drawn for every row, so whether a row looks highlighted rests on the colour
    // that coloursForRow() picks.
    g.setColour (colours.outline);
    g.drawRoundedRectangle (Row::highlightBounds (width, height), 5.0f, 1.0f);

    g.setFont (listFont());
    g.setColour (colours.text);
    g.drawFittedText (getCategoryName (row).toLowerCase(), Row::textBounds (width, height),
                      juce::Justification::centredLeft, 1, 1.0f);
}

//==============================================================================
PresetWindow::PresetWindow (ondrix::PresetManager& m)
    : presetManager (m),
      presetModel (m),
      categoryModel (presetList, presetModel, m),
      lists (*this, m, categoryList, categoryModel, presetList, presetModel),
      forwarder ([this] (const Preset& preset) { lists.followPreset (preset); })
{
    presetManager.addListener (this);
    // Both callbacks are run by hand to show the state that already exists. The lists are
    // refreshed first, so that following the current preset works on up-to-date rows.
    presetListChanged();
    presetChanged (presetManager.getCurrentPreset());
}

PresetWindow::~PresetWindow()
{
    presetManager.removeListener (this);
}

void PresetWindow::resized()
{
    // The cache lets repeated resizes share one decoded picture. Until the first resize the image
    // is invalid, which paint() checks for.
    background = juce::ImageCache::getFromMemory (BinaryData::presetmanager_png, BinaryData::presetmanager_pngSize);
    lists.layOut (listTop, categoryWidthRatio, categoryRows, presetRows);
}

void PresetWindow::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (findColour (Ids::presetDividerColourId));
    g.fillRect (categoryList.getRight(), 0, 1, getHeight());

    // Passed on with each paint, so a changed colour reaches the scroll bars at the next repaint.
    lists.setScrollBarColour (findColour (Ids::presetScrollbarColourId));
}

void PresetWindow::mouseMove (const juce::MouseEvent& e)
{
    lists.mouseMove (e);
}

void PresetWindow::mouseExit (const juce::MouseEvent&)
{
    lists.mouseExit();
}

void PresetWindow::mouseDown (const juce::MouseEvent& e)
{
    lists.mouseDown (e);
}

void PresetWindow::presetListChanged()
{
    lists.refresh();
}

void PresetWindow::presetChanged (const Preset& preset)
{
    forwarder.forward (preset);
}
