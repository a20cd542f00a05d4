/*
 * Maps between a combo box's item index and a parameter value through the 0 to 1 proportion of the
 * parameter's range, with ignoreCallbacks keeping programmatic selections from being written back.
 */
#include "ComboBoxAttachment.h"

#include "ScopedChangeGesture.h"

namespace ondrix
{
ComboBoxAttachment::ComboBoxAttachment (ParameterManager& m, const juce::String& id, juce::ComboBox& box)
    : manager (m),
      record (&m.parameters.at (id)),
      comboBox (box),
      paramId (id),
      attachment (m, id, [this] (float value)
                  {
                      const auto proportion = record->range.convertTo0to1 (value);
                      // With 5 items a proportion of 0.5 gives 4 x 0.5 = item 2; rounding also
                      // absorbs small float errors from the range conversion.
                      const auto index = juce::roundToInt ((float) (comboBox.getNumItems() - 1) * proportion);

                      if (index == comboBox.getSelectedItemIndex())
                          return;

                      const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
                      comboBox.setSelectedId (comboBox.getItemId (index), juce::sendNotificationSync);
                  })
{
    attachment.parameterChanged (paramId, manager.getValue (paramId));
    comboBox.addListener (this);
}

ComboBoxAttachment::~ComboBoxAttachment()
{
    comboBox.removeListener (this);
}

void ComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto numItems = comboBox.getNumItems();
    // Item 1 of 3 gives 1 / 2 = 0.5; a single item would divide by zero, so it takes proportion 0.
    const auto proportion = numItems < 2 ? 0.0f
                                         : (float) comboBox.getSelectedItemIndex() / (float) (numItems - 1);
    const auto value = record->range.convertFrom0to1 (proportion);

    const ScopedChangeGesture gesture (manager, paramId);
    manager.setValue (paramId, value);
}
} // namespace ondrix
