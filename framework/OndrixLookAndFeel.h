/*
 * Gives framework components a shared set of colour ids and a look-and-feel whose constructor
 * registers a default for each. A component finds a colour by id: JUCE checks for one set on the
 * component itself first, then asks its look-and-feel. A single component can therefore be
 * re-coloured without touching the palette, while a derived look-and-feel changes every component
 * that uses it and has no colour of its own for that id.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
// The framework's palette: no drawing of its own, only the colours that framework
// components look up by these ids. Plug-ins derive from it and re-colour what they use.
class OndrixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // JUCE keeps a look-and-feel's colours in one table keyed by plain int, its own widgets' ids
    // included, so each value must differ from the others here and from JUCE's. Two equal values
    // would share one entry, and the last setColour would win for both.
    enum ColourIds : int
    {
        resizeCornerColourId                 = (int) 0x14b4c88e,
        presetComboLineColourId              = (int) 0x7f7ee253,
        // The cast is needed for literals with the top bit set: this one does not fit a signed
        // int, and the enum's fixed int type refuses a narrowing initialiser. Cast, it becomes
        // -223509952, which is as good a key as a positive number.
        presetComboTextColourId              = (int) 0xf2ad8240,
        presetWindowBackgroundColourId       = (int) 0xc69f823d,
        presetDividerColourId                = (int) 0x2698cc8e,
        presetScrollbarColourId              = (int) 0x7296b6f7,
        presetWindowTitleColourId            = (int) 0x6c88c0f7,
        categoryItemSelectedOutlineColourId  = (int) 0x279a0d27,
        categoryItemOutlineColourId          = (int) 0xda02d9e7,
        categoryItemSelectedTextColourId     = (int) 0x066d26bc,
        categoryItemHighlightTextColourId    = (int) 0x237dfaee,
        categoryItemTextColourId             = (int) 0x926eaa1f,
        presetItemOutlineColourId            = (int) 0xfe9f249f,
        presetItemSelectedTextColourId       = (int) 0x3516c434,
        presetItemTextColourId               = (int) 0x41282967,
        saveWindowPanelColourId              = (int) 0x3f7132ab,
        saveWindowTitleColourId              = (int) 0xe6477f58,
        saveButtonBorderColourId             = (int) 0x9e317800,
        // Hover ids are entries of their own, so re-colouring a button means setting both its
        // normal and its hover ids.
        saveButtonBorderHoverColourId        = (int) 0x305aac48,
        saveButtonTextColourId               = (int) 0x9de9b18b,
        saveButtonTextHoverColourId          = (int) 0xee33ad6d,
        cancelButtonBorderColourId           = (int) 0xa5c44a8a,
        cancelButtonBorderHoverColourId      = (int) 0xbf37ea8a,
        cancelButtonTextColourId             = (int) 0xcecc9883,
        cancelButtonTextHoverColourId        = (int) 0x2265d035,
        presetFieldBackgroundColourId        = (int) 0x1fcdcd0d,
        presetFieldOutlineColourId           = (int) 0xefe5900f,
        presetFieldHighlightColourId         = (int) 0xb38a6d75,
        presetFieldPlaceholderColourId       = (int) 0xc1035640,
        presetFieldTextColourId              = (int) 0xb7a549e6,
        presetFieldHighlightedTextColourId   = (int) 0x4bd25f23,
        presetFieldCaretColourId             = (int) 0x8fbb527e,
        dialogButtonBorderColourId           = (int) 0xe4def6c5,
        dialogButtonBorderHoverColourId      = (int) 0x50087eef,
        dialogButtonTextColourId             = (int) 0xe9c98c5a,
        dialogButtonTextHoverColourId        = (int) 0x387a64ba,
        labelDimTextColourId                 = (int) 0xf3dada4b,
        labelTextColourId                    = (int) 0x9d44baee,
        textToggleOnFillColourId             = (int) 0xcff60659,
        textToggleOutlineColourId            = (int) 0x628fba33,
        textToggleTextColourId               = (int) 0xe12340b2,
        attachedLabelColourId                = (int) 0xfc4a9046
    };

    OndrixLookAndFeel();
    // Components refer to a look-and-feel without owning it, so it must outlive their use of it;
    // call setLookAndFeel (nullptr) on them first.
    ~OndrixLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrixLookAndFeel)
};
} // namespace ondrix
