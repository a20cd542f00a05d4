#!/usr/bin/env bash
# Installs the Debian packages that building and installing the Linux plug-ins needs (what
# scripts/setup.sh runs) and, with --tests, those that the tests, the Windows cross-builds and
# the benchmark need as well (what scripts/test.sh runs). Does nothing when all are installed.
set -euo pipefail
tests=0
case "${1:-}" in
    "") ;;
    --tests) tests=1 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source juce-tools fst-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libgl-dev libx11-dev libxext-dev
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libjpeg-dev libpng-dev zlib1g-dev libjack-jackd2-dev lv2-dev libfftw3-dev
    ca-certificates)
if [ "$tests" -eq 1 ]; then
    # The 32-bit Wine runs the 32-bit Windows build's test; its display code needs the 32-bit GL
    # and X extension libraries (without them JUCE's window code finds no graphics adapter).
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        jackd2 lilv-utils liblilv-dev xvfb xauth fonts-dejavu-core
        mingw-w64 wine wine64 libz-mingw-w64-dev dpkg-dev
        wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libxrandr2:i386 libxinerama1:i386 libxcursor1:i386
        libxi6:i386 libxrender1:i386 libxcomposite1:i386 libxfixes3:i386 libxxf86vm1:i386)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    if [ "$tests" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
"$(dirname "$0")/fetch-fonts.sh"
