#!/usr/bin/env bash
# Builds the static libraries the Windows cross-build links (zlib comes from Debian's
# libz-mingw-w64-dev): libpng, libjpeg-turbo, single-precision FFTW and the exponential,
# logarithm, power, trigonometric and hyperbolic functions of musl's libm from Debian's own source
# packages, fetched with a private apt configuration so the machine's apt sources stay as they are.
# With --bench it also builds Google Benchmark (Debian's "benchmark" source) for the Windows
# benchmark (scripts/bench-windows.sh).
# Usage: build-windows-deps.sh <work-dir> [--arch x86_64|i686] [--bench]
#   (installs into <work-dir>/prefix; x86_64 unless --arch i686 asks for 32-bit Windows)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(realpath -m "${1:-$root/build/windows-deps}")"
shift || true
arch=x86_64
bench=0
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) arch="$2"; shift 2 ;;
        --bench) bench=1; shift ;;
        *) echo "usage: $0 <work-dir> [--arch x86_64|i686] [--bench]" >&2; exit 2 ;;
    esac
done
host="$arch-w64-mingw32"
prefix="$work/prefix"
stamp="$prefix/.emberwick-deps-2"
bench_stamp="$prefix/.emberwick-benchmark-1"
libm_stamp="$prefix/.emberwick-libm-1"
toolchain="$root/cmake/windows/mingw-w64-$arch.cmake"
# The 32-bit build computes on SSE2 like the 64-bit one, with the stack realigned in every
# function (cmake/windows/mingw-w64-i686.cmake says why); the CMake-built libraries get the same
# flags from that toolchain file.
cpu_flags=()
if [ "$arch" = i686 ]; then cpu_flags=(-msse2 -mfpmath=sse -mstackrealign); fi
cc="$host-gcc-posix"

# Fetches and unpacks the named Debian source packages into $work/src.
fetch_sources() {
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"
    cat > "$work/apt/sources.list" <<SRC
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
SRC
    local apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
                    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
                    -o "Debug::NoLocking=1")
    apt-get "${apt_opts[@]}" update -qq
    (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$@")
    local pkg dsc
    for pkg in "$@"; do
        for dsc in "$work/src/${pkg}"_*.dsc; do
            (cd "$work/src" && dpkg-source --no-check -x "$dsc" >/dev/null)
        done
    done
}

if [ "$bench" -eq 1 ] && [ ! -f "$bench_stamp" ]; then
    fetch_sources benchmark
    bench_src="$(find "$work/src" -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)"
    cmake -S "$bench_src" -B "$work/build-benchmark" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION=1.7.1 \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
    cmake --build "$work/build-benchmark" --target install >/dev/null
    touch "$bench_stamp"
fi

# MinGW-w64's own exp, log, pow, sin, cos and sincos (and their float forms, which call them)
# run on the x87 unit: 7 to 17 times slower than glibc's, and fsincos loses accuracy on large
# phases. musl's versions are plain SSE2 C; its exp, exp2, log, log2 and pow families are the
# algorithms and tables glibc uses. The hyperbolic functions, tan and log10 come along so that no
# result depends on the msvcrt.dll a host happens to load.
if [ ! -f "$libm_stamp" ]; then
    fetch_sources musl
    musl_src="$(find "$work/src" -maxdepth 1 -type d -name 'musl-*' | head -n 1)"
    libm_build="$work/build-libm"
    rm -rf "$libm_build" && mkdir -p "$libm_build/include" "$prefix/lib"
    # What musl's internal headers take from its own libc headers.
    printf '#pragma once\n#define hidden\n' > "$libm_build/include/features.h"
    printf '#pragma once\n#define __LITTLE_ENDIAN 1234\n#define __BIG_ENDIAN 4321\n#define __BYTE_ORDER __LITTLE_ENDIAN\n' \
        > "$libm_build/include/endian.h"
    libm_sources=(
        exp exp_data exp2 exp2f exp2f_data expf expm1 expm1f
        log log_data log2 log2_data log2f log2f_data logf logf_data log10 log10f log1p log1pf
        pow pow_data powf powf_data
        sin cos sincos tan sinf cosf sincosf tanf
        __sin __cos __tan __sindf __cosdf __tandf __rem_pio2 __rem_pio2_large __rem_pio2f
        sinh sinhf cosh coshf tanh tanhf __expo2 __expo2f
        __math_oflow __math_oflowf __math_uflow __math_uflowf __math_xflow __math_xflowf
        __math_invalid __math_invalidf __math_divzero __math_divzerof)
    # musl's own flags for its maths (C99, no builtins, rounding-mode safe, exact precision).
    libm_objects=()
    for f in "${libm_sources[@]}"; do
        libm_objects+=("$libm_build/$f.o")
        "$cc" "${cpu_flags[@]}" -std=c99 -O2 -fno-builtin -frounding-math -fexcess-precision=standard \
            -D_USE_MATH_DEFINES -include "$libm_build/include/features.h" -I"$libm_build/include" \
            -I"$musl_src/arch/generic" -I"$musl_src/src/internal" -c "$musl_src/src/math/$f.c" -o "$libm_build/$f.o"
    done
    rm -f "$prefix/lib/libemberwick_libm.a"
    "$host-ar" rcs "$prefix/lib/libemberwick_libm.a" "${libm_objects[@]}"
    touch "$libm_stamp"
fi

[ -f "$stamp" ] && exit 0
fetch_sources libpng1.6 libjpeg-turbo fftw3

png_src="$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
jpeg_src="$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
fftw_src="$(find "$work/src" -maxdepth 1 -type d -name 'fftw3-*' | head -n 1)"

cmake -S "$png_src" -B "$work/build-png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="/usr/$host/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="/usr/$host/include" -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
cmake --build "$work/build-png" --target install >/dev/null

cmake -S "$jpeg_src" -B "$work/build-jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
cmake --build "$work/build-jpeg" --target install >/dev/null
# JUCE's JPEG loader includes jpegint.h, which Debian's -dev package installs too.
cp "$jpeg_src/jpegint.h" "$prefix/include/"

# The convolutions' transforms: float only, with the SSE2/AVX kernels the Linux package has. The
# 32-bit kernels may not assume more than the 4-byte stack alignment hosts give them.
fftw_options=()
if [ "$arch" = i686 ]; then fftw_options=(--with-incoming-stack-boundary=2); fi
rm -rf "$work/build-fftw" && mkdir -p "$work/build-fftw"
(cd "$work/build-fftw" && "$fftw_src/configure" --host="$host" --prefix="$prefix" \
    --enable-float --enable-sse2 --enable-avx --with-our-malloc --disable-shared --enable-static --disable-fortran \
    --disable-doc "${fftw_options[@]}" CC="$cc ${cpu_flags[*]}" >/dev/null && make -j 6 >/dev/null && make install >/dev/null)

touch "$stamp"
