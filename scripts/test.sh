#!/usr/bin/env bash
# Installs what the tests need (scripts/install-deps.sh --tests), builds it and runs every test
# through ctest:
#   1. Release: unit tests, the host-level tests against the built VST3, VST 2 and LV2 plug-ins,
#      and the benchmark build;
#   2. the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, with the
#      plug-in bundles built under them too and the host-level tests run against those;
#   3. the concurrency tests under ThreadSanitizer;
#   4. the Windows cross-builds (MinGW-w64, x86-64 and x86) and their host-level tests under Wine
#      (a 64-bit and a 32-bit prefix), each against that build's VST3 and VST 2 plug-ins, which
#      also compare the Windows renders with the Linux ones recorded in step 1.
# --quick runs step 1 only. Extra arguments after -- go to every ctest call (e.g. -R Preset).
# Every test process gets a scratch HOME; component tests run under Xvfb. EMBERWICK_JOBS (default:
# every core) bounds the parallel compiles and tests, and with them the memory.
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

jobs="${EMBERWICK_JOBS:-$(nproc)}"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}"
"$root/scripts/install-deps.sh" --tests

run_ctest() {
    local dir="$1"; shift
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" "${ctest_args[@]}"
}

# The tests and the benchmark stay on even where scripts/setup.sh configured this folder first.
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DEMBERWICK_BUILD_TESTS=ON -DEMBERWICK_BUILD_BENCH=ON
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
# Each build's test in a fresh prefix of its own width.
for build in windows:win64 windows-x86:win32; do
    wine_prefix="$(mktemp -d "${TMPDIR:-/tmp}/emberwick-wine-XXXXXX")"
    WINEPREFIX="$wine_prefix" WINEARCH="${build#*:}" WINEDEBUG=-all run_ctest "$root/build/${build%%:*}"
    WINEPREFIX="$wine_prefix" wineserver -w || true
    rm -rf "$wine_prefix"
done
