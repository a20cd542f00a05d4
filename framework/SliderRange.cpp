/*
 * Builds a double range whose conversions run through float copies of the source range, so its own
 * mapping functions and skew still apply. Each lambda owns its copy and does not depend on the
 * source's lifetime.
 */
#include "SliderRange.h"

namespace ondrix
{
juce::NormalisableRange<double> makeSliderRange (const juce::NormalisableRange<float>& source,
                                                 std::function<double (double, double, double)> snap)
{
    auto from0to1 = [r = source] (double start, double end, double proportion) mutable
    {
        // The limits come from the calling range, so they replace the copy's before converting.
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertFrom0to1 ((float) proportion);
    };
    auto to0to1 = [r = source] (double start, double end, double value) mutable
    {
        r.start = (float) start;
        r.end = (float) end;
        return (double) r.convertTo0to1 ((float) value);
    };
    // With interval 0.25 from 0 to 1, 0.3 snaps to 0.25.
    if (! snap)
        snap = [r = source] (double start, double end, double value) mutable
        {
            r.start = (float) start;
            r.end = (float) end;
            return (double) r.snapToLegalValue ((float) value);
        };

    return { (double) source.start, (double) source.end, std::move (from0to1), std::move (to0to1), std::move (snap) };
}
} // namespace ondrix
