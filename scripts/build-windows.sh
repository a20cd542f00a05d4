#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 and Standalone (and the host-level test) with MinGW-w64.
# Output: build/windows/Emberwick_artefacts/Release/{VST3,Standalone}
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build-windows-deps.sh" "$root/build/windows-deps"
cmake -S "$root" -B "$root/build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-x86_64.cmake" \
    -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
    -DEMBERWICK_WINDOWS_DEPS="$root/build/windows-deps/prefix" \
    -DEMBERWICK_REFERENCE_DIR="$root/build/reference-renders" \
    -DEMBERWICK_BUILD_BENCH=OFF
cmake --build "$root/build/windows" "$@"
