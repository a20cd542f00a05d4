#!/usr/bin/env bash
# Builds what the tests need and runs every test through ctest:
#   1. Release: unit tests, the host-level tests against the built VST3 and LV2 bundles, and the
#      benchmark build;
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, with the
#      plug-in bundles built under them too and the host-level tests run against those;
#   3. the concurrency tests under ThreadSanitizer;
#   4. the Windows x86-64 cross-build (MinGW-w64) and its host-level test under Wine, which also
#      compares the Windows VST3's render with the Linux one recorded in step 1.
# --quick runs step 1 only. Extra arguments after -- go to every ctest call (e.g. -R Preset).
# Every test process gets a scratch HOME; component tests run under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quick=0
ctest_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) quick=1; shift ;;
        --) shift; ctest_args=("$@"); break ;;
        *) echo "usage: $0 [--quick] [-- ctest arguments]" >&2; exit 2 ;;
    esac
done

jobs="$(nproc)"
run_ctest() {
    local dir="$1"; shift
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" "${ctest_args[@]}"
}

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release"
run_ctest "$root/build/release"

[ "$quick" -eq 1 ] && exit 0

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEMBERWICK_SANITIZE=address,undefined -DEMBERWICK_BUILD_BENCH=OFF
cmake --build "$root/build/asan"
run_ctest "$root/build/asan"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/support/tsan.supp"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEMBERWICK_SANITIZE=thread -DEMBERWICK_BUILD_PLUGIN=OFF -DEMBERWICK_BUILD_BENCH=OFF
cmake --build "$root/build/tsan"
run_ctest "$root/build/tsan" -R Concurrent

"$root/scripts/build-windows.sh"
wine_prefix="$(mktemp -d "${TMPDIR:-/tmp}/emberwick-wine-XXXXXX")"
WINEPREFIX="$wine_prefix" WINEDEBUG=-all run_ctest "$root/build/windows"
WINEPREFIX="$wine_prefix" wineserver -w || true; rm -rf "$wine_prefix"
