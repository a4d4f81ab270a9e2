#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, skipping
# what is already there. Safe to run again; uses sudo when not root.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config dpkg-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
    qt6-l10n-tools qt6-translations-l10n
    libcurl4-openssl-dev libpcre2-dev nlohmann-json3-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev ccache
    xvfb xauth x11-utils xdotool imagemagick trayer openbox fonts-wqy-microhei
    at-spi2-core python3-gi gir1.2-atspi-2.0 dbus-daemon dbus-bin
    python3-xlrd python3-openpyxl libreoffice-core-nogui libreoffice-calc-nogui
    libxlsxwriter-dev
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
