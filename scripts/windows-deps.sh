#!/usr/bin/env bash
# Builds the libraries the Windows programs link (PCRE2, zlib, libcurl, libxlsxwriter and
# qtbase from Debian's own source packages, GoogleTest from /usr/src/googletest) as static mingw-w64
# libraries, with a copy of the nlohmann-json headers, into a cache prefix outside
# every build tree. A library whose stamp matches its version is reused. Progress
# goes to standard error; the last line printed is the prefix,
# $TARNELO_WIN_CACHE/prefix (default ~/.cache/tarnelo-win/prefix).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${TARNELO_WIN_CACHE:-$HOME/.cache/tarnelo-win}
prefix=$cache/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${TARNELO_JOBS:-2}

# Pinned source versions, checked to download from the Debian 12 archive.
pcre2_version=10.42-1
zlib_version=1:1.2.13.dfsg-1
curl_version=7.88.1-10+deb12u15
xlsxwriter_version=1.1.4-2
# libxlsxwriter links the zlib below; built again when that changes.
xlsxwriter_stamp="$xlsxwriter_version with zlib $zlib_version"
# libcurl with zlib, so that bodies a server compresses unasked are decoded; a libcurl built
# without it (older caches) is rebuilt.
curl_stamp="$curl_version with zlib $zlib_version"

mkdir -p "$cache/src" "$prefix"

# Fetches and unpacks a Debian source package once; prints its folder.
fetch_source() {
    local name=$1 version=$2 dir
    dir=$cache/src/$name-$version
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get source -qq "$name=$version" >/dev/null 2>&1) || {
            echo "windows-deps: cannot download the $name $version source package" >&2
            echo "windows-deps: a deb-src entry is needed (scripts/setup-windows.sh adds one)" >&2
            return 1
        }
        touch "$dir/.unpacked"
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}

stamp_ok() { [ -f "$prefix/.$1.stamp" ] && [ "$(cat "$prefix/.$1.stamp")" = "$2" ]; }
stamp() { echo "$2" >"$prefix/.$1.stamp"; }

# Configures, builds and installs one library; its output goes to a log beside the cache,
# whose end is shown when a step fails.
cmake_build() {
    local name=$1 src=$2
    shift 2
    local build=$cache/build-$name log=$cache/build-$name.log
    rm -rf "$build"
    if ! {
        cmake -S "$src" -B "$build" -G Ninja -Wno-dev --log-level=WARNING \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DTARNELO_WIN_DEPS="$prefix" \
            -DBUILD_SHARED_LIBS=OFF "$@" &&
            nice cmake --build "$build" -j"$jobs" &&
            cmake --install "$build"
    } >"$log" 2>&1; then
        tail -40 "$log" >&2
        echo "windows-deps: building $name failed; the whole log is $log" >&2
        return 1
    fi
    rm -rf "$build" "$log"
}

if ! stamp_ok pcre2 "$pcre2_version"; then
    echo "windows-deps: PCRE2 $pcre2_version" >&2
    src=$(fetch_source pcre2 "$pcre2_version")
    cmake_build pcre2 "$src" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
        -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF \
        -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
        -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
    stamp pcre2 "$pcre2_version"
fi

if ! stamp_ok zlib "$zlib_version"; then
    echo "windows-deps: zlib $zlib_version" >&2
    src=$(fetch_source zlib "$zlib_version")
    # Only the static library: Debian's source has no win32/ folder, which zlib's DLL needs
    # for its resource file. It goes in under the name FindZLIB tries first, with its two
    # headers (zconf.h is made by the build).
    build=$cache/build-zlib
    rm -rf "$build"
    cmake -S "$src" -B "$build" -G Ninja -Wno-dev --log-level=WARNING \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
    nice cmake --build "$build" -j"$jobs" --target zlibstatic >/dev/null
    mkdir -p "$prefix/lib" "$prefix/include"
    cp "$build/libzlibstatic.a" "$prefix/lib/libz.a"
    cp "$src/zlib.h" "$build/zconf.h" "$prefix/include/"
    rm -rf "$build"
    stamp zlib "$zlib_version"
    rm -f "$prefix/.curl.stamp" # libcurl links this zlib: built again after it
    rm -f "$prefix/.xlsxwriter.stamp"
fi

if ! stamp_ok xlsxwriter "$xlsxwriter_stamp"; then
    echo "windows-deps: libxlsxwriter $xlsxwriter_version" >&2
    src=$(fetch_source libxlsxwriter "$xlsxwriter_version")
    # Its own minizip and tmpfileplus (the upstream tarball bundles both), the zlib above.
    cmake_build xlsxwriter "$src" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=OFF -DUSE_OPENSSL_MD5=OFF \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include"
    stamp xlsxwriter "$xlsxwriter_stamp"
fi

if ! stamp_ok curl "$curl_stamp"; then
    echo "windows-deps: libcurl $curl_version (HTTP only, Schannel, zlib; takes minutes)" >&2
    src=$(fetch_source curl "$curl_version")
    cmake_build curl "$src" -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_ZLIB=ON -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_USE_LIBSSH2=OFF \
        -DCURL_USE_LIBPSL=OFF -DENABLE_UNICODE=ON -DCURL_STATICLIB=ON \
        -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
        -DZLIB_INCLUDE_DIR="$prefix/include"
    stamp curl "$curl_stamp"
fi

# Qt for the window: qtbase from Debian's source, the same version as the Linux Qt, whose
# moc, rcc and uic serve as host tools. Static, Release, and only what the window uses:
# Core, Gui, Widgets, Test (for its tests), the windows and offscreen platforms, the
# Windows styles and the GIF, ICO and JPEG readers. OpenGL stays on (dynamic): without it
# this version's windows platform does not compile; FreeType stays for the offscreen
# platform the tests use; Direct2D stays, as without it this version's Gui leaves out the
# DirectWrite font database the windows platform links. The tablet feature needs wintab.h,
# which Debian's source leaves out. Changing this list builds Qt again.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
qt_features=(network sql dbus printsupport concurrent xml tabletevent vulkan
    sessionmanager textodfwriter textmarkdownreader textmarkdownwriter pdf
    undocommand mdiarea fontdialog wizard keysequenceedit lcdnumber dial
    imageformat_ppm imageformat_xbm sharedmemory systemsemaphore
    graphicsview calendarwidget dockwidget splashscreen fontcombobox syntaxhighlighter
    columnview)
# Qt's inline and template code meets ours at the link: a change of the compiler flags in
# the toolchain file builds Qt again too.
toolchain_sum=$(sha1sum "$toolchain" | cut -c1-12)
qt_stamp="qtbase $qt_version without ${qt_features[*]}; toolchain $toolchain_sum"
# TARNELO_WINDOWS_QT=0 leaves Qt out (the Windows programs are then built without the window).
if [ "${TARNELO_WINDOWS_QT:-1}" != 0 ] && ! stamp_ok qtbase "$qt_stamp"; then
    echo "windows-deps: qtbase $qt_version for mingw (static; the longest step, about half an hour)" >&2
    src=$(fetch_source qt6-base "$qt_version")
    off=()
    for f in "${qt_features[@]}"; do off+=("-DFEATURE_$f=OFF"); done
    cmake_build qtbase "$src" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_icu=OFF "${off[@]}"
    stamp qtbase "$qt_stamp"
fi

gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
if ! stamp_ok gtest "$gtest_version"; then
    echo "windows-deps: GoogleTest $gtest_version" >&2
    cmake_build gtest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    stamp gtest "$gtest_version"
fi
# nlohmann-json is headers only; a copy in the prefix keeps /usr/include (the Linux C
# library's headers) off the Windows compiler's search path.
json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev 2>/dev/null || echo unknown)
if ! stamp_ok json "$json_version"; then
    rm -rf "$prefix/include/nlohmann" "$prefix/share/cmake/nlohmann_json"
    mkdir -p "$prefix/include" "$prefix/share/cmake"
    cp -r /usr/include/nlohmann "$prefix/include/"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
    stamp json "$json_version"
fi
echo "$prefix"
