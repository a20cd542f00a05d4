#!/usr/bin/env bash
# Installs what the Linux build needs, builds the plug-in in Release and installs it where hosts
# look:
#   VST3 -> ~/.vst3, VST 2 interface -> ~/.vst, LV2 -> ~/.lv2, Standalone -> ~/.local/bin
# With --prefix DIR: DIR/lib/vst3, DIR/lib/vst, DIR/lib/lv2 and DIR/bin instead.
# The tests are not built here (scripts/test.sh builds and runs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix=""
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix="$2"; shift 2 ;;
        --prefix=*) prefix="${1#--prefix=}"; shift ;;
        *) echo "usage: $0 [--prefix DIR]" >&2; exit 2 ;;
    esac
done

"$root/scripts/install-deps.sh"

dirs=()
if [ -n "$prefix" ]; then
    prefix="$(realpath -m "$prefix")"
    dirs=(-DEMBERWICK_VST3_DIR="$prefix/lib/vst3" -DEMBERWICK_VST_DIR="$prefix/lib/vst" -DEMBERWICK_LV2_DIR="$prefix/lib/lv2"
          -DEMBERWICK_BIN_DIR="$prefix/bin")
else
    dirs=(-DEMBERWICK_VST3_DIR="$HOME/.vst3" -DEMBERWICK_VST_DIR="$HOME/.vst" -DEMBERWICK_LV2_DIR="$HOME/.lv2"
          -DEMBERWICK_BIN_DIR="$HOME/.local/bin")
fi

# The tests and the benchmark need packages that only scripts/test.sh installs: leave them out.
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release "${dirs[@]}" \
    -DEMBERWICK_BUILD_TESTS=OFF -DEMBERWICK_BUILD_BENCH=OFF
cmake --build "$root/build/release" --target Emberwick_VST3 Emberwick_VST Emberwick_LV2 Emberwick_Standalone
cmake --install "$root/build/release"
