// Where everything sits in the 830 x 429 layout, at every window scale, and which parameter the
// host is told each control belongs to.
#include "EditorTestSupport.h"

#include <map>
#include <set>

namespace
{
using editor_test::EditorFixture;
using editor_test::boundParameter;
using editor_test::forEachDescendant;
using Rect = juce::Rectangle<int>;

// A parameter id and the bounds its control must have, in unscaled design pixels relative to the
// content component.
struct Placement
{
    const char* id;
    Rect bounds;
};

// Every control bound to a parameter, at its place in the design space.
const Placement parameterControls[] = {
    { "power", { 44, 126, 12, 12 } },
    { "reverb_type", { 364, 148, 100, 16 } },
    { "input_gain", { 77, 165, 10, 165 } },
    { "output_gain", { 745, 165, 10, 165 } },
    { "Filter Lo Cut", { 129, 170, 48, 48 } },
    { "Filter Hi Cut", { 180, 170, 48, 48 } },
    { "sidechain_duck", { 153, 268, 48, 48 } },
    { "duck_key", { 203, 296, 16, 16 } },
    { "drive_filt_active", { 278, 256, 16, 16 } },
    { "cab_ir", { 534, 256, 16, 16 } },
    { "distortion_pos", { 316, 174, 198, 133 } },
    { "reverb_predelay", { 260, 184, 48, 48 } },
    { "reverb_time", { 284, 130, 48, 48 } },
    { "reverb_size", { 310, 184, 48, 48 } },
    { "reverb_diffuse", { 360, 184, 48, 48 } },
    { "reverb_detune", { 420, 184, 48, 48 } },
    { "reverb_damp", { 470, 184, 48, 48 } },
    { "reverb_width", { 520, 184, 48, 48 } },
    { "reverb_blend", { 496, 130, 48, 48 } },
    { "drive_pedal", { 328, 278, 48, 48 } },
    { "drive_amp", { 390, 278, 48, 48 } },
    { "drive_desk", { 452, 278, 48, 48 } },
    { "lo_gain_pedal", { 332, 360, 38, 16 } },
    { "hi_gain_pedal", { 394, 360, 38, 16 } },
    { "gain_pedal", { 458, 360, 38, 16 } },
    { "lo_gain_amp", { 270, 360, 38, 16 } },
    { "mid_gain_amp", { 332, 360, 38, 16 } },
    { "hi_gain_amp", { 394, 360, 38, 16 } },
    { "presence_gain_amp", { 458, 360, 38, 16 } },
    { "gain_amp", { 515, 360, 38, 16 } },
    { "lo_gain_desk", { 270, 360, 38, 16 } },
    { "mid_freq_desk", { 332, 360, 38, 16 } },
    { "mid_gain_desk", { 394, 360, 38, 16 } },
    { "hi_gain_desk", { 458, 360, 38, 16 } },
    { "gain_desk", { 515, 360, 38, 16 } },
    { "Color Lo Shelve", { 601, 170, 48, 48 } },
    { "Color Hi Shelve", { 652, 170, 48, 48 } },
    { "Mix", { 626, 268, 48, 48 } },
    { "mix_lock", { 606, 296, 16, 16 } },
};

// The test parameter is the window scale. Layout and host lookup both run at each scale, because
// neither may depend on it.
struct EditorLayout : EditorFixture, ::testing::WithParamInterface<double>
{
    // The bound controls below the content, by parameter id; a second control with the same id
    // fails the test.
    std::map<juce::String, juce::Component*> boundControls()
    {
        std::map<juce::String, juce::Component*> found;
        forEachDescendant (content(), [&] (juce::Component& c)
        {
            // Components without an id are plain parts such as labels, and are skipped.
            const auto id = boundParameter (c);
            if (id.isEmpty())
                return;
            // Does not stop the search: the later control replaces the earlier one in the map, so
            // a single run reports all the duplicates.
            EXPECT_EQ (found.count (id), 0u) << "two controls carry " << id;
            found[id] = &c;
        });
        return found;
    }
};
} // namespace

TEST_P (EditorLayout, EveryParameterControlSitsAtItsDesignBoundsAndIsScaledAsAWhole)
{
    auto& window = openAt (GetParam());
    const auto scale = window.getScale();
    // The tolerance of 0.002 is about 1.7 pixels over the width of 830. The comparisons below use
    // the scale the window really has, so a small deviation here does not add to theirs.
    ASSERT_NEAR (scale, GetParam(), 0.002);
    // The content keeps its design size at every scale, so it is enlarged by a transform and its
    // children need no layout of their own per scale.
    EXPECT_EQ (content().getBounds(), Rect (0, 0, 830, 429));

    const auto found = boundControls();
    // Together with the lookup of each id below, equal sizes mean that the table and the editor
    // hold the same set. A newly bound control therefore needs a row in the table.
    EXPECT_EQ (found.size(), std::size (parameterControls));

    for (const auto& placement : parameterControls)
    {
        SCOPED_TRACE (placement.id);
        const auto it = found.find (placement.id);
        ASSERT_NE (it, found.end());
        auto& control = *it->second;

        // Bounds are relative to the parent, so they can be compared with the design only for a
        // direct child of the content.
        EXPECT_EQ (control.getParentComponent(), &content());
        EXPECT_EQ (control.getBounds(), placement.bounds);

        // On the window, the control covers its design bounds times the scale.
        const auto shown = window.getLocalArea (&control, control.getLocalBounds().toFloat());
        // At scale 1.5, "mix_lock" at (606, 296) with a size of 16 x 16 must appear at (909, 444)
        // with a size of 24 x 24.
        const auto expected = placement.bounds.toFloat() * scale;
        EXPECT_NEAR (shown.getX(), expected.getX(), 0.01);
        EXPECT_NEAR (shown.getY(), expected.getY(), 0.01);
        EXPECT_NEAR (shown.getWidth(), expected.getWidth(), 0.01);
        EXPECT_NEAR (shown.getHeight(), expected.getHeight(), 0.01);
    }
}

TEST_P (EditorLayout, TheHostIndexQueryAnswersEachControlsParameterAndMinusOneElsewhere)
{
    auto& window = openAt (GetParam());
    auto* parameters = processor.parameterManager.getValueTreeState();

    for (const auto& [id, control] : boundControls())
    {
        SCOPED_TRACE (id);
        auto* parameter = parameters->getParameter (id);
        // Ids are looked up in the host's parameter tree, so a control bound to an id that is not
        // there ends the test before the pointer is used.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (window.getControlParameterIndex (*control), parameter->getParameterIndex());

        // Inner parts lead to their control, one level only.
        for (auto* part : control->getChildren())
        {
            // A part carrying an id of its own would answer for that one, so it is left out here.
            if (boundParameter (*part).isEmpty())
                EXPECT_EQ (window.getControlParameterIndex (*part), parameter->getParameterIndex());
            // Parts of parts must give -1: the query looks at the component and its direct parent
            // and goes no further up.
            for (auto* inner : part->getChildren())
                if (boundParameter (*inner).isEmpty())
                    EXPECT_EQ (window.getControlParameterIndex (*inner), -1);
        }
    }

    // The reverb type's arrows are its direct children.
    EXPECT_EQ (window.getControlParameterIndex (content().reverbTypeCombo.getPrevButton()),
               parameters->getParameter ("reverb_type")->getParameterIndex());

    // The position buttons set a parameter and the duck label names one, yet neither is bound, so
    // the host gets -1 for both. The list's element type is spelled out because the pointers have
    // different types.
    for (auto* unbound : std::initializer_list<juce::Component*> { &content(), &window, &content().pluginLogo,
                                                                   &content().presetCombo, &content().ampTab,
                                                                   &content().positionButtons[2], &content().duck.label })
        EXPECT_EQ (window.getControlParameterIndex (*unbound), -1);

    juce::Component hostless;
    for (const auto* id : { "oversampling", "no_such_parameter" })
    {
        // Carrying an id is not enough: it must also name a parameter that the host can see.
        hostless.getProperties().set (ondrix::ParameterManager::COMPONENT_PARAM_ID, id);
        EXPECT_EQ (window.getControlParameterIndex (hostless), -1) << id;
    }

    // A bare chain of three components outside the window repeats the rule without the editor's
    // own structure: the child answers for its parent, the grandchild does not. The query needs
    // neither visibility nor a place in the window.
    juce::Component parent, child, grandchild;
    parent.getProperties().set (ondrix::ParameterManager::COMPONENT_PARAM_ID, "input_gain");
    parent.addChildComponent (child);
    child.addChildComponent (grandchild);
    EXPECT_EQ (window.getControlParameterIndex (child), parameters->getParameter ("input_gain")->getParameterIndex());
    EXPECT_EQ (window.getControlParameterIndex (grandchild), -1);
}

// Covers the design size, a fractional scale and a doubled one.
INSTANTIATE_TEST_SUITE_P (Scales, EditorLayout, ::testing::Values (1.0, 1.5, 2.0));

//==============================================================================
namespace
{
// Opens the editor without asking for a scale. The tests on it look at bounds inside the content,
// order, visibility and fonts, which the window's scale does not touch.
struct EditorParts : EditorFixture
{
    void SetUp() override { open(); }
};
} // namespace

TEST_F (EditorParts, TheOtherChildrenSitAtTheirDesignBounds)
{
    auto& c = content();
    // The controls that belong to no parameter, together with the labels. Parameter controls are
    // covered by the table further up, except where a label's place depends on them.
    const std::pair<juce::Component*, Rect> placements[] = {
        { &c.bypassComponent, { 0, 0, 830, 429 } },
        { &c.windowCloser, { 0, 0, 830, 429 } },
        { &c.saveWindow, { 0, 0, 830, 429 } },
        { &c.pluginLogo, { 43, 35, 77, 57 } },
        { &c.companyLogo, { 721, 35, 56, 57 } },
        { &c.presetCombo, { 218, 47, 390, 30 } },
        { &c.presetWindow, { 218, 85, 390, 300 } },
        { &c.prevPresetButton, { 223, 57, 12, 12 } },
        { &c.nextPresetButton, { 250, 57, 11, 11 } },
        { &c.saveButton, { 567, 57, 11, 11 } },
        { &c.resetButton, { 593, 57, 11, 11 } },
        { &c.inMeterLeft, { 70, 162, 3, 161 } },
        { &c.inMeterRight, { 90, 162, 3, 161 } },
        { &c.outMeterLeft, { 738, 162, 3, 161 } },
        { &c.outMeterRight, { 758, 162, 3, 161 } },
        { &c.input.label, { 62, 340, 40, 12 } },
        { &c.output.label, { 730, 340, 40, 12 } },
        { &c.pedalTab, { 346, 345, 12, 12 } },
        { &c.ampTab, { 408, 345, 12, 12 } },
        { &c.deskTab, { 470, 345, 12, 12 } },
        { &c.positionButtons[0], { 316, 296, 11, 11 } },
        { &c.positionButtons[1], { 377, 296, 11, 11 } },
        { &c.positionButtons[2], { 439, 296, 11, 11 } },
        { &c.positionButtons[3], { 503, 296, 11, 11 } },
        { &c.duckKey.caption, { 194, 302, 31, 36 } },
        { &c.driveFilter.caption, { 264, 262, 41, 36 } },
        { &c.cabIr.caption, { 519, 262, 42, 36 } },
        { &c.mixLock.caption, { 595, 302, 35, 36 } },
        { &c.filterSectionLabel, { 146, 148, 64, 14 } },
        { &c.colorSectionLabel, { 618, 148, 64, 14 } },
        { &c.mixSectionLabel, { 618, 252, 64, 14 } },
        // The long titles are widened about their centres (178, 412.5, 415.5) to fit the lettering.
        { &c.sidechainSectionLabel, { 136, 252, 84, 14 } },
        { &c.reverbSectionLabel, { 382, 125, 61, 14 } },
        { &c.driveSectionLabel, { 391, 260, 49, 14 } },
        // Knob labels: the knob's x and width, 45 below its top.
        // Knob names are centred under their knobs, 2 wider on each side so "pre delay" fits.
        { &c.time.label, { 282, 175, 52, 14 } },
        { &c.preDelay.label, { 258, 229, 52, 14 } },
        { &c.amp.label, { 388, 323, 52, 14 } },
        { &c.dryWet.label, { 624, 313, 52, 14 } },
    };

    for (const auto& [child, bounds] : placements)
    {
        // Confirms the coordinate space before the bounds are compared. As an example of the label
        // rule, the pre-delay knob at (260, 184) with a width of 48 puts its label at (258, 229)
        // with a width of 52.
        EXPECT_EQ (child->getParentComponent(), &c);
        EXPECT_EQ (child->getBounds(), bounds) << child->getBounds().toString();
    }

    // Each edit box's caption: 10 wider on each side, 20 lower.
    for (auto* editBox : c.editBoxes)
        EXPECT_EQ (editBox->label.getBounds(), editBox->box.getBounds().translated (-10, 20).withWidth (58));
}

TEST_F (EditorParts, OnlyTheDriveTabRowsAndThePopUpsStartHidden)
{
    auto& c = content();
    // Starts with the four pop-ups; the loop then adds the box and the label of each edit box.
    std::set<juce::Component*> hidden { &c.presetWindow, &c.windowCloser, &c.bypassComponent, &c.saveWindow };
    for (auto* editBox : c.editBoxes)
    {
        hidden.insert (&editBox->box);
        hidden.insert (&editBox->label);
    }
    // Four pop-ups plus two components for each of the 13 edit boxes, 3 + 5 + 5, make 30. A set
    // drops repeats, so the count also shows that no component was entered twice.
    ASSERT_EQ (hidden.size(), 30u);

    // Checks both directions: a listed child that is visible fails, and so does an unlisted one
    // that is hidden.
    for (auto* child : c.getChildren())
        EXPECT_EQ (child->isVisible(), hidden.count (child) == 0) << child->getBounds().toString();

    EXPECT_FALSE (c.pedalTab.getToggleState() || c.ampTab.getToggleState() || c.deskTab.getToggleState());
    EXPECT_TRUE (c.getWantsKeyboardFocus());
}

TEST_F (EditorParts, TheOverlayCoversEveryControlButThePowerButtonAndTheSaveDialog)
{
    auto& c = content();
    // A child's index is its depth order in JUCE: a higher index is drawn later and is offered a
    // click first. Comparing indices therefore tells which component covers which.
    const auto overlay = c.getIndexOfChildComponent (&c.bypassComponent);
    const auto closer = c.getIndexOfChildComponent (&c.windowCloser);

    for (auto* child : c.getChildren())
    {
        const auto index = c.getIndexOfChildComponent (child);
        // These two must stay reachable while the power is off, the button because it is the way
        // back on.
        if (child == &c.powerButton || child == &c.saveWindow)
            EXPECT_GT (index, overlay);
        else if (child != &c.bypassComponent)
            EXPECT_LT (index, overlay);
    }

    // The window closer lies over the preset bar and its buttons; the save dialog over all.
    for (auto* child : std::initializer_list<juce::Component*> { &c.presetCombo, &c.prevPresetButton, &c.nextPresetButton,
                                                                 &c.resetButton, &c.saveButton })
        EXPECT_LT (c.getIndexOfChildComponent (child), closer);
    // The last index is the front, so an open save dialog is covered by nothing.
    EXPECT_EQ (c.getIndexOfChildComponent (&c.saveWindow), c.getNumChildComponents() - 1);
}

TEST_F (EditorParts, MembersAreDeclaredAfterWhatTheyReferTo)
{
    // Members are laid out in declaration order, so addresses show it: each member that holds a
    // reference to, or a callback into, another is constructed after it and destroyed before it.
    auto& c = content();
    // std::less gives a consistent order for any two pointers, which the built-in operator does
    // not promise for unrelated objects.
    const auto before = [] (const void* first, const void* second)
    { return std::less<const void*>() (first, second); };

    // Destruction runs in reverse order of declaration, so a member declared later can still use
    // an earlier one while it is being destroyed. Reordering the members to tidy up the class can
    // break this without any compiler error.
    EXPECT_TRUE (before (&c.presetWindow, &c.presetCombo));
    EXPECT_TRUE (before (&c.windowCloser, &c.presetCombo));
    EXPECT_TRUE (before (&c.presetWindow, &c.windowCloser)); // the closer's callback hides the window
    EXPECT_TRUE (before (&c.presetCombo, &c.resetButton));   // the reset shows the default preset
    EXPECT_TRUE (before (&c.saveWindow, &c.saveButton));
    // The power button's change enables and disables the meters, shows the overlay and hides the
    // browser, so it has to come after all of them.
    for (const void* meter : { &c.inMeterLeft, &c.inMeterRight, &c.outMeterLeft, &c.outMeterRight })
        EXPECT_TRUE (before (meter, &c.powerButton));
    EXPECT_TRUE (before (&c.bypassComponent, &c.powerButton));
    EXPECT_TRUE (before (&c.presetWindow, &c.powerButton));
    // A click on a position button selects an entry in this control.
    EXPECT_TRUE (before (&c.distortionPosition, &c.positionButtons));
    // Compares the address of the container itself, not of the boxes it points to: the tabs show
    // and hide the boxes through it.
    EXPECT_TRUE (before (&c.editBoxes, &c.pedalTab));
    EXPECT_TRUE (before (&c.amp.knob, &c.amp.label));
    EXPECT_TRUE (before (&c.input.slider, &c.input.label));
    // Within an edit box the order is the opposite of a knob's: the label comes first and the box
    // after it.
    for (auto* editBox : c.editBoxes)
        EXPECT_TRUE (before (&editBox->label, &editBox->box));
}

// Every section title, switch caption, edit-box caption and control name is set in the Runic
// face at 14 pt and fits its box without being squeezed.
TEST_F (EditorParts, EveryCaptionAndNameIsSetAt14PointAndFitsItsBox)
{
    auto& c = content();
    // Gathers the titles, captions and names in one list so that all get the same checks. Some
    // members wrap their label and hand it out through getLabel(). A new caption has to be added
    // here by hand to be covered.
    std::vector<juce::Label*> labels { &c.filterSectionLabel, &c.sidechainSectionLabel, &c.reverbSectionLabel,
                                       &c.driveSectionLabel,  &c.colorSectionLabel,     &c.mixSectionLabel,
                                       &c.duckKey.caption,    &c.driveFilter.caption,   &c.cabIr.caption,
                                       &c.mixLock.caption,    &c.input.label.getLabel(), &c.output.label.getLabel() };
    for (auto* editBox : c.editBoxes)
        labels.push_back (&editBox->label);
    for (auto* knob : { &c.loCut, &c.hiCut, &c.duck, &c.preDelay, &c.time, &c.size, &c.diffuse, &c.detune, &c.damp,
                        &c.width, &c.blend, &c.pedal, &c.amp, &c.desk, &c.loShelf, &c.hiShelf, &c.dryWet })
        labels.push_back (&knob->label.getLabel());

    for (auto* label : labels)
    {
        const auto text = label->getText();
        SCOPED_TRACE (text);
        const auto font = label->getFont();
        // The name is checked first because a fallback face has other letter widths, and the width
        // check below would then measure the wrong font.
        EXPECT_EQ (font.getTypefaceName(), "Runic Font");
        EXPECT_NEAR (font.getHeightInPoints(), 14.0f, 0.01f);

        // The text is laid out inside the label's border, so the border's left and right parts do
        // not count as room.
        const auto border = label->getBorderSize();
        const auto room = (float) (label->getWidth() - border.getLeftAndRight());
        EXPECT_LE (font.getStringWidthFloat (text), room);
        // With a minimum scale below 1, JUCE may condense text that is too wide. Requiring at
        // least 1 keeps the lettering at its natural width.
        EXPECT_GE (label->getMinimumHorizontalScale(), 1.0f);
    }
}
