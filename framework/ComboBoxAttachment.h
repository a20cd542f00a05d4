#pragma once

#include "ParameterManagerAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ondrix
{
/** Binds a combo box to one parameter both ways. The items are spread evenly over the
    parameter's normalised range, so for a choice parameter item index = choice index. A user
    selection is written inside its own host gesture. */
class ComboBoxAttachment : public juce::ComboBox::Listener
{
public:
    ComboBoxAttachment (ParameterManager& manager, const juce::String& id, juce::ComboBox& comboBox);
    ~ComboBoxAttachment() override;

    void comboBoxChanged (juce::ComboBox*) override;

private:
    ParameterManager& manager;
    const ParamData* record;
    juce::ComboBox& comboBox;
    juce::String paramId;
    ParameterManagerAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxAttachment)
};
} // namespace ondrix
