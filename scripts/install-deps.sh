#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmark need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake ninja-build pkg-config ccache git \
    juce-modules-source juce-tools \
    libasound2-dev libfreetype-dev libfontconfig1-dev libgl-dev libx11-dev libxext-dev \
    libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libgtk-3-dev \
    libjpeg-dev libpng-dev zlib1g-dev libcurl4-gnutls-dev libwebkit2gtk-4.0-dev \
    libjack-jackd2-dev jackd2 lv2-dev lilv-utils liblilv-dev libfftw3-dev \
    googletest libgtest-dev libgmock-dev libbenchmark-dev \
    xvfb xauth fonts-quicksand fonts-gotico-antiqua fonts-dejavu-core \
    mingw-w64 wine wine64 libz-mingw-w64-dev dpkg-dev \
    ca-certificates
"$(dirname "$0")/fetch-fonts.sh"
