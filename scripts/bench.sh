#!/usr/bin/env bash
# Builds the benchmark in Release and runs it: the whole effect chain at 44.1, 48 and 96 kHz,
# block sizes 32 to 1024 and an alternating pattern, in the scenes defaults, everything on
# (plate, hall, spring), automation and silence; then JUCE's FFT on its own.
# Prints a table of CPU per second of audio (% of one core) and the 99th-percentile block time
# (% of the block's duration). Extra arguments go to the benchmark, e.g.
#   scripts/bench.sh --benchmark_filter='chain/hall/48000/'
# The JSON of the run is written to build/bench/bench.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DEMBERWICK_BUILD_PLUGIN=OFF -DEMBERWICK_BUILD_TESTS=OFF -DEMBERWICK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target emberwick_bench

"$build/bench/emberwick_bench" --benchmark_out="$build/bench.json" --benchmark_out_format=json "$@"
