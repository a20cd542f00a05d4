// The C runtime's maths functions that the effects call per sample, one at a time over inputs
// in the ranges the effects use, to compare the runtimes the builds link (glibc on Linux; on
// Windows the functions scripts/build-windows-deps.sh builds, or MinGW-w64's own).
// Reports the time per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int inputCount = 4096;

template <typename T>
std::vector<T> inputs (double from, double to)
{
    std::vector<T> v ((size_t) inputCount);
    for (int i = 0; i < inputCount; ++i)
        v[(size_t) i] = (T) (from + (to - from) * ((double) ((i * 2654435761u) % inputCount) / inputCount));
    return v;
}

template <typename T, typename F>
void benchFunction (benchmark::State& state, double from, double to, F function)
{
    const auto x = inputs<T> (from, to);
    for (auto _ : state)
    {
        T sum = 0;
        for (const T v : x)
            sum += function (v);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * inputCount);
}

void registerAll()
{
    const auto add = [] (const char* name, auto bench) {
        benchmark::RegisterBenchmark ((std::string ("maths/") + name).c_str(), bench)->Unit (benchmark::kMicrosecond);
    };
    add ("exp", [] (benchmark::State& s) { benchFunction<double> (s, -20.0, 20.0, [] (double v) { return std::exp (v); }); });
    add ("pow", [] (benchmark::State& s) { benchFunction<double> (s, 0.01, 100.0, [] (double v) { return std::pow (v, 1.7); }); });
    add ("sin+cos", [] (benchmark::State& s) { benchFunction<double> (s, -10.0, 10.0, [] (double v) { return std::sin (v) + std::cos (v); }); });
    add ("log10", [] (benchmark::State& s) { benchFunction<double> (s, 0.01, 100.0, [] (double v) { return std::log10 (v); }); });
    add ("expf", [] (benchmark::State& s) { benchFunction<float> (s, -20.0, 20.0, [] (float v) { return std::exp (v); }); });
    add ("powf", [] (benchmark::State& s) { benchFunction<float> (s, 0.01, 1.0, [] (float v) { return std::pow (v, 18.0f); }); });
    add ("logf", [] (benchmark::State& s) { benchFunction<float> (s, 0.01, 100.0, [] (float v) { return std::log (v); }); });
    add ("log10f", [] (benchmark::State& s) { benchFunction<float> (s, 0.01, 100.0, [] (float v) { return std::log10 (v); }); });
    add ("tanhf", [] (benchmark::State& s) { benchFunction<float> (s, -4.0, 4.0, [] (float v) { return std::tanh (v); }); });
    add ("expm1f", [] (benchmark::State& s) { benchFunction<float> (s, -2.0, 2.0, [] (float v) { return std::expm1 (v); }); });
}

[[maybe_unused]] const bool registered = (registerAll(), true);
} // namespace
