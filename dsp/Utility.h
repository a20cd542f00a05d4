/*
 * Linear gain factors for attenuations from 6 to 96 dB in steps of 6 dB, for multiplying onto a
 * signal directly.
 */
#pragma once

namespace RuduzAvo::Utility
{
// Gains of n dB of attenuation, 10^(-n/20).
constexpr double AMP_6_DB = 0.5011872336272722;
// Doubling the decibels squares the gain: 0.50119 * 0.50119 = 0.25119.
constexpr double AMP_12_DB = 0.251188643150958;
constexpr double AMP_18_DB = 0.12589254117941673;
constexpr double AMP_24_DB = 0.06309573444801933;
constexpr double AMP_30_DB = 0.03162277660168379;
constexpr double AMP_36_DB = 0.015848931924611134;
constexpr double AMP_42_DB = 0.007943282347242814;
constexpr double AMP_48_DB = 0.003981071705534973;
constexpr double AMP_54_DB = 0.001995262314968879;
// Three whole decades: 10^(-60/20) = 10^-3.
constexpr double AMP_60_DB = 0.001;
constexpr double AMP_66_DB = 0.0005011872336272725;
constexpr double AMP_72_DB = 0.00025118864315095795;
constexpr double AMP_78_DB = 0.00012589254117941674;
constexpr double AMP_84_DB = 6.309573444801929e-05;
constexpr double AMP_90_DB = 3.1622776601683795e-05;
constexpr double AMP_96_DB = 1.584893192461114e-05;
} // namespace RuduzAvo::Utility
