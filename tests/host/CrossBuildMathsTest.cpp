// The C runtime's maths over fixed inputs in the ranges the effects use. The Linux build records
// glibc's values; the Windows build (run under Wine) links its own exponential, logarithm, power,
// trigonometric and hyperbolic functions and must give the same values to the last bit or so,
// long phases included.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Part of the layout of the recorded file, as are the seed and the order of the function table: a
// change to one of them calls for a new recording on Linux.
constexpr int inputCount = 4096;

// One row of the comparison. The evaluator returns a double even for float functions; isFloat
// tells the comparison to measure the distance in float steps.
struct Function
{
    const char* name;
    double (*eval) (double u, double v); // u, v in [0, 1)
    bool isFloat;
    int maxUlps; // allowed distance from the Linux value
};

// Narrowing the argument makes the std:: call pick its float overload, which is what the rows
// ending in "f" are there to test.
float f (double x) { return (float) x; }

// The float and double exp/exp2/log/log2/pow families follow the same algorithms on both
// builds: the float ones match exactly, the double ones to the bit that an FMA may move.
const Function functions[] {
    { "exp", [] (double u, double) { return std::exp (-20.0 + 40.0 * u); }, false, 1 },
    { "exp2", [] (double u, double) { return std::exp2 (-20.0 + 40.0 * u); }, false, 0 },
    { "expm1", [] (double u, double) { return std::expm1 (-2.0 + 4.0 * u); }, false, 1 },
    { "log", [] (double u, double) { return std::log (1.0e-3 + 100.0 * u); }, false, 1 },
    { "log2", [] (double u, double) { return std::log2 (1.0e-3 + 100.0 * u); }, false, 1 },
    { "log10", [] (double u, double) { return std::log10 (1.0e-3 + 100.0 * u); }, false, 2 },
    { "pow", [] (double u, double v) { return std::pow (1.0e-3 + 100.0 * u, -3.0 + 6.0 * v); }, false, 1 },
    { "sin", [] (double u, double) { return std::sin (-10.0 + 20.0 * u); }, false, 1 },
    { "cos", [] (double u, double) { return std::cos (-10.0 + 20.0 * u); }, false, 1 },
    { "sin of a long phase", [] (double u, double) { return std::sin (1.0e5 * u); }, false, 1 },
    { "cos of a long phase", [] (double u, double) { return std::cos (1.0e5 * u); }, false, 1 },
    { "tan", [] (double u, double) { return std::tan (-1.5 + 3.0 * u); }, false, 1 },
    { "sinh", [] (double u, double) { return std::sinh (-4.0 + 8.0 * u); }, false, 2 },
    { "cosh", [] (double u, double) { return std::cosh (-4.0 + 8.0 * u); }, false, 1 },
    { "tanh", [] (double u, double) { return std::tanh (-4.0 + 8.0 * u); }, false, 3 },
    { "expf", [] (double u, double) { return (double) std::exp (f (-20.0 + 40.0 * u)); }, true, 0 },
    { "exp2f", [] (double u, double) { return (double) std::exp2 (f (-20.0 + 40.0 * u)); }, true, 0 },
    { "expm1f", [] (double u, double) { return (double) std::expm1 (f (-2.0 + 4.0 * u)); }, true, 0 },
    { "logf", [] (double u, double) { return (double) std::log (f (1.0e-3 + 100.0 * u)); }, true, 0 },
    { "log2f", [] (double u, double) { return (double) std::log2 (f (1.0e-3 + 100.0 * u)); }, true, 0 },
    { "log10f", [] (double u, double) { return (double) std::log10 (f (1.0e-3 + 100.0 * u)); }, true, 2 },
    { "powf", [] (double u, double v) { return (double) std::pow (f (1.0e-3 + 100.0 * u), f (-3.0 + 6.0 * v)); }, true, 0 },
    { "sinf", [] (double u, double) { return (double) std::sin (f (-10.0 + 20.0 * u)); }, true, 1 },
    { "cosf", [] (double u, double) { return (double) std::cos (f (-10.0 + 20.0 * u)); }, true, 1 },
    { "tanf", [] (double u, double) { return (double) std::tan (f (-1.5 + 3.0 * u)); }, true, 1 },
    { "tanhf", [] (double u, double) { return (double) std::tanh (f (-4.0 + 8.0 * u)); }, true, 3 },
};

// Distance in units in the last place, across zero too.
[[maybe_unused]] std::int64_t ordered (double x, bool isFloat)
{
    if (isFloat)
    {
        std::int32_t i;
        // The value came from a float, so going back to float loses nothing.
        const float v = (float) x;
        std::memcpy (&i, &v, sizeof i);
        // Positive floats keep their bit pattern as an integer and negative ones become minus
        // their magnitude, so neighbouring values differ by 1. Both zeros map to 0, and the
        // smallest negative and smallest positive values are 2 apart.
        return i < 0 ? -(std::int64_t) (i & 0x7fffffff) : i;
    }
    std::int64_t i;
    std::memcpy (&i, &x, sizeof i);
    return i < 0 ? -(i & 0x7fffffffffffffff) : i;
}

// Lays the results out input by input, with one value per function each time: function k at input
// i sits at i * (number of functions) + k. The comparison walks the array with the same stride.
std::vector<double> evaluateAll()
{
    // The C++ standard fixes this engine's output for a given seed, so both builds see the same
    // inputs. It does not do so for the library's distributions, hence the conversion by hand.
    std::mt19937_64 rng (11);
    // The shift keeps 53 bits, as many as a double's significand holds, and scaling by 2^-53 is
    // exact. The results run from 0 to 1 - 2^-53 and never reach 1.
    const auto unit = [&rng] { return (double) (rng() >> 11) * 0x1.0p-53; };
    std::vector<double> values;
    values.reserve (std::size (functions) * inputCount);
    for (int i = 0; i < inputCount; ++i)
    {
        // u is drawn before v, since declarators in one declaration are evaluated in order. Both
        // are drawn even though most functions ignore v.
        const double u = unit(), v = unit();
        for (const auto& fn : functions)
            values.push_back (fn.eval (u, v));
    }
    return values;
}
} // namespace

TEST (CrossBuildMaths, RuntimeFunctionsMatchTheLinuxBuild)
{
    const auto values = evaluateAll();
    const auto reference = juce::File (EMBERWICK_REFERENCE_DIR).getChildFile ("maths.f64");
   #if EMBERWICK_COMPARE_WITH_REFERENCE
    juce::MemoryBlock recorded;
    ASSERT_TRUE (reference.loadFileAsData (recorded)) << "no Linux values at " << reference.getFullPathName();
    // The file is bare doubles with no header, so its size is the one sign that it belongs to this
    // table: 26 functions x 4096 inputs x 8 bytes = 851968. It also keeps the indexing below
    // within bounds.
    ASSERT_EQ (recorded.getSize(), values.size() * sizeof (double));
    const auto* expected = static_cast<const double*> (recorded.getData());
    const auto count = std::size (functions);
    for (size_t k = 0; k < count; ++k)
    {
        const auto& fn = functions[k];
        std::int64_t worst = 0;
        int differing = 0;
        // Starts at the function's own slot and steps over the others, so each pass visits its
        // 4096 values.
        for (size_t i = k; i < values.size(); i += count)
        {
            const auto d = std::llabs (ordered (values[i], fn.isFloat) - ordered (expected[i], fn.isFloat));
            worst = std::max<std::int64_t> (worst, d);
            differing += d != 0 ? 1 : 0;
        }
        ::testing::Test::RecordProperty (fn.name, std::to_string (worst) + " ulp, " + std::to_string (differing) + " differ");
        // EXPECT instead of ASSERT lets the remaining functions be measured and reported after one
        // fails.
        EXPECT_LE (worst, fn.maxUlps) << fn.name << ": " << differing << " of " << inputCount << " differ";
    }
   #else
    // The recording build compares nothing: it overwrites the reference with its own values and
    // fails if the file cannot be written.
    reference.getParentDirectory().createDirectory();
    ASSERT_TRUE (reference.replaceWithData (values.data(), values.size() * sizeof (double)));
   #endif
}
