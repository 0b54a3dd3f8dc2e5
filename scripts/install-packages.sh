#!/usr/bin/env bash
# Installs the Debian 12 packages Lumetra builds, tests and runs with.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-image-formats-plugins shared-mime-info adwaita-icon-theme
    qt6-webengine-dev libqt6webenginecore6-bin
    libopenjp2-7-dev libtiff-dev libarchive-dev zlib1g-dev nlohmann-json3-dev
    libgtest-dev
    imagemagick libopenjp2-tools libtiff-tools poppler-utils python3-pil openjph-tools netpbm efax
    gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 python3-pefile
    zip unzip p7zip-full sharutils libarchive-tools arj unar gcab python3 bzip2 xz-utils
    xvfb xauth
    libmpv-dev ffmpeg libgl1-mesa-dri
)

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "install-packages: not root and no sudo; assuming these are installed: ${packages[*]}" >&2
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
