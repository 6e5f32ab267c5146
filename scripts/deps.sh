#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and plays with, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev
    libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
    libpng-dev zlib1g-dev libogg-dev libvorbis-dev libpixman-1-dev
    fonts-ipafont-gothic fonts-ipafont-mincho
    xvfb xauth xdotool x11-utils x11-apps imagemagick util-linux
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "deps: missing packages and not root; install them with apt-get: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
