#!/usr/bin/env bash
# Cross-builds the Windows plug-ins (VST3, VST 2 interface and Standalone) and the host-level test
# with MinGW-w64, for x86-64 and for 32-bit x86:
#   build/windows/Emberwick_artefacts/Release/{VST3,VST,Standalone}       (x86-64)
#   build/windows-x86/Emberwick_artefacts/Release/{VST3,VST,Standalone}   (x86)
# Extra arguments go to both `cmake --build` calls.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
for arch in x86_64 i686; do
    case "$arch" in
        x86_64) suffix="" ;;
        i686) suffix="-x86" ;;
    esac
    deps="$root/build/windows-deps$suffix"
    "$root/scripts/build-windows-deps.sh" "$deps" --arch "$arch"
    cmake -S "$root" -B "$root/build/windows$suffix" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/mingw-w64-$arch.cmake" \
        -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
        -DEMBERWICK_WINDOWS_DEPS="$deps/prefix" \
        -DEMBERWICK_REFERENCE_DIR="$root/build/reference-renders" \
        -DEMBERWICK_BUILD_BENCH=OFF
    cmake --build "$root/build/windows$suffix" "$@"
done
