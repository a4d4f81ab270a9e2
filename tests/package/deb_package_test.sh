#!/usr/bin/env bash
# Builds the .deb from a finished build, unpacks it into a scratch root (no root rights,
# no chroot), checks its file list and dependencies, and runs the unpacked tarnelo-cli.
# Usage: deb_package_test.sh BUILD_DIR GUI(ON|OFF)
set -euo pipefail
build=$1 gui=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
deb=$(ls "$work"/*.deb)
dpkg-deb -x "$deb" "$work/root"

expected=(usr/bin/tarnelo-cli usr/share/metainfo/tarnelo.metainfo.xml usr/share/doc/tarnelo/copyright)
if [ "$gui" = ON ]; then
    expected+=(usr/bin/tarnelo usr/share/applications/tarnelo.desktop)
    for size in 16 32 48 64 256; do
        expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tarnelo.png")
    done
fi
status=0
for file in "${expected[@]}"; do
    if [ ! -f "$work/root/$file" ]; then
        echo "missing from the package: $file" >&2
        status=1
    fi
done
# Nothing outside /usr, no build-tree leftovers.
unexpected=$(cd "$work/root" && find . -type f | grep -v '^\./usr/' || true)
if [ -n "$unexpected" ]; then
    echo "unexpected files in the package:" >&2
    echo "$unexpected" >&2
    status=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libcurl libpcre2-8 libstdc++6; do
    if [[ "$depends" != *"$library"* ]]; then
        echo "Depends lacks $library: $depends" >&2
        status=1
    fi
done
if [ "$gui" = ON ]; then
    for package in libqt6widgets6 qt6-qpa-plugins; do
        if [[ "$depends" != *"$package"* ]]; then
            echo "Depends lacks $package: $depends" >&2
            status=1
        fi
    done
fi

if ! "$work/root/usr/bin/tarnelo-cli" --help >"$work/help.txt" 2>&1 ||
    ! grep -q -- "--format" "$work/help.txt"; then
    echo "the unpacked tarnelo-cli --help failed:" >&2
    cat "$work/help.txt" >&2
    status=1
fi
exit "$status"
