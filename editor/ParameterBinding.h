#pragma once

#include "ButtonAttachment.h"
#include "ComboBoxAttachment.h"
#include "ParameterManager.h"

#include <memory>

/** Fills a box with a choice parameter's choices (ids 1, 2, 3 ...), binds it to the parameter
    and records the id on the box. Nothing for an empty id. */
inline std::unique_ptr<ondrix::ComboBoxAttachment> bindChoiceBox (juce::ComboBox& box, ondrix::ParameterManager& manager,
                                                                   const juce::String& paramId)
{
    if (paramId.isEmpty())
        return {};

    const auto& choices = manager.getParameters().at (paramId).choices;
    for (int i = 0; i < choices.size(); ++i)
        box.addItem (choices[i], i + 1);

    box.getProperties().set (ondrix::ParameterManager::COMPONENT_PARAM_ID, paramId);
    return std::make_unique<ondrix::ComboBoxAttachment> (manager, paramId, box);
}

/** Binds a toggle button to a boolean parameter and records the id on it. Nothing for an empty
    id. */
inline std::unique_ptr<ondrix::ButtonAttachment> bindToggle (juce::Button& button, ondrix::ParameterManager& manager,
                                                             const juce::String& paramId)
{
    if (paramId.isEmpty())
        return {};

    button.getProperties().set (ondrix::ParameterManager::COMPONENT_PARAM_ID, paramId);
    return std::make_unique<ondrix::ButtonAttachment> (manager, paramId, button);
}
