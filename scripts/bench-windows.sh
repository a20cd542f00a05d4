#!/usr/bin/env bash
# Cross-builds the benchmark for Windows x86-64 with MinGW-w64 (Google Benchmark built from
# Debian's source package) and runs it under Wine with a fresh prefix. Arguments go to the
# benchmark, e.g.  scripts/bench-windows.sh --benchmark_filter='chain/hall/48000/'
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build/windows-deps"
build="$root/build/windows-bench"
"$root/scripts/build-windows-deps.sh" "$deps" --bench
"$root/scripts/build-windows-deps.sh" "$deps"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-x86_64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DEMBERWICK_WINDOWS_DEPS="$deps/prefix" \
    -DEMBERWICK_BUILD_PLUGIN=OFF -DEMBERWICK_BUILD_TESTS=OFF -DEMBERWICK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target emberwick_bench -j 6
wine_prefix="$(mktemp -d "${TMPDIR:-/tmp}/emberwick-wine-XXXXXX")"
# The server outlives wine by a moment and writes the registry into the prefix as it goes.
trap 'WINEPREFIX="$wine_prefix" wineserver -w || true; rm -rf "$wine_prefix"' EXIT
WINEPREFIX="$wine_prefix" WINEDEBUG=-all wine "$build/bench/emberwick_bench.exe" "$@"
