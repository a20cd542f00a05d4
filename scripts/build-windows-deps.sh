#!/usr/bin/env bash
# Builds the static libraries the Windows cross-build links (zlib comes from Debian's
# libz-mingw-w64-dev): libpng, libjpeg-turbo and single-precision FFTW from Debian's own source
# packages, fetched with a private apt configuration so the machine's apt sources stay as they are.
# With --bench it also builds Google Benchmark (Debian's "benchmark" source) for the Windows
# benchmark (scripts/bench-windows.sh).
# Usage: build-windows-deps.sh <work-dir> [--bench]   (installs into <work-dir>/prefix)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(realpath -m "${1:-$root/build/windows-deps}")"
prefix="$work/prefix"
stamp="$prefix/.emberwick-deps-2"
bench_stamp="$prefix/.emberwick-benchmark-1"
toolchain="$root/cmake/windows/mingw-w64-x86_64.cmake"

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

if [ "${2:-}" = "--bench" ] && [ ! -f "$bench_stamp" ]; then
    fetch_sources benchmark
    bench_src="$(find "$work/src" -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)"
    cmake -S "$bench_src" -B "$work/build-benchmark" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION=1.7.1 \
        -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
    cmake --build "$work/build-benchmark" --target install >/dev/null
    touch "$bench_stamp"
fi

[ -f "$stamp" ] && exit 0
fetch_sources libpng1.6 libjpeg-turbo fftw3

png_src="$(find "$work/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
jpeg_src="$(find "$work/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
fftw_src="$(find "$work/src" -maxdepth 1 -type d -name 'fftw3-*' | head -n 1)"

cmake -S "$png_src" -B "$work/build-png" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
cmake --build "$work/build-png" --target install >/dev/null

cmake -S "$jpeg_src" -B "$work/build-jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= >/dev/null
cmake --build "$work/build-jpeg" --target install >/dev/null
# JUCE's JPEG loader includes jpegint.h, which Debian's -dev package installs too.
cp "$jpeg_src/jpegint.h" "$prefix/include/"

# The convolutions' transforms: float only, with the SSE2/AVX kernels the Linux package has.
rm -rf "$work/build-fftw" && mkdir -p "$work/build-fftw"
(cd "$work/build-fftw" && "$fftw_src/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" \
    --enable-float --enable-sse2 --enable-avx --with-our-malloc --disable-shared --enable-static --disable-fortran \
    --disable-doc CC=x86_64-w64-mingw32-gcc-posix >/dev/null && make -j 6 >/dev/null && make install >/dev/null)

touch "$stamp"
