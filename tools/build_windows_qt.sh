#!/usr/bin/env bash
# Builds Qt for Windows x64 (Core, Gui, Widgets, Test and the plugins the
# window loads) from Debian's own source package of the Qt that the machine
# has, with mingw-w64 and Debian's native Qt as the host tools, and installs
# it into a cache outside the tree: ~/.cache/pelmora/qt-VERSION-windows-x64-HASH,
# HASH naming the configure options and the compiler, so that a changed recipe
# builds again. A cache that is there and whole is used as it is. Prints the
# cache's path as its last line.
#
#   tools/build_windows_qt.sh    JOBS (default: all cores) sets the build's jobs
#
# The source comes through apt from the machine's own Debian archives, named
# in a private sources list and lists folder for this one download: the
# machine's apt sources stay as they are, and apt checks the archive's
# signature and the source's checksums.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/pelmora
mingw=x86_64-w64-mingw32
# The host tools (moc, rcc, uic) and the source must be the same Qt.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)

# Only what the window needs: no SQL, network, D-Bus, OpenGL, Vulkan or ICU;
# zlib, libpng, FreeType, HarfBuzz and PCRE2 built in from Qt's own copies.
configure_options=(
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
  "-DCMAKE_C_COMPILER=$mingw-gcc-posix" "-DCMAKE_CXX_COMPILER=$mingw-g++-posix"
  "-DCMAKE_RC_COMPILER=$mingw-windres"
  "-DCMAKE_FIND_ROOT_PATH=/usr/$mingw"
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
  # Both: the feature alone leaves the Windows platform plugin half-built for OpenGL.
  -DFEATURE_opengl=OFF -DINPUT_opengl=no
  -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
  # Debian's source leaves out the Wintab header that tablet input needs.
  -DFEATURE_tabletevent=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON
)
compiler=$($mingw-g++-posix --version | head -n 1)
recipe_hash=$(printf '%s\n' "$qt_version" "$compiler" "${configure_options[@]}" | sha256sum | cut -c1-12)
name=qt-${qt_version//[^A-Za-z0-9.]/_}-windows-x64-$recipe_hash
prefix=$cache_root/$name

mkdir -p "$cache_root"
# One build at a time: a second caller waits for the first and takes its cache.
exec 9>"$cache_root/$name.lock"
flock 9
if [ -f "$prefix/pelmora-qt-complete" ]; then
  echo "$prefix"
  exit 0
fi

echo "Building Qt $qt_version for Windows into $prefix (once per recipe; takes a while)" >&2
work=$cache_root/$name.work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" \
  "$work/source"

# The machine's Debian archives, as source archives: deb822 files and
# one-line lists alike.
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/apt/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" \
    >"$work/apt/sources.list.d/$(basename "$file")"
done
shopt -u nullglob
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
  # The cache folder is root's own, where apt's download user cannot write.
  -o "APT::Sandbox::User=root"
)
apt-get -q "${apt_options[@]}" update >&2
(cd "$work/source" && apt-get -q "${apt_options[@]}" source --download-only "qt6-base=$qt_version") >&2
dsc=$(ls "$work"/source/qt6-base_*.dsc)
dpkg-source -x "$dsc" "$work/source/qtbase" >&2

cmake -S "$work/source/qtbase" -B "$work/build" -G Ninja \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_options[@]}" >"$work/configure.log" 2>&1 || {
  tail -n 40 "$work/configure.log" >&2
  exit 1
}
nice -n 10 cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1

# What a release must carry beside Qt's libraries: the licences of Qt and of
# the libraries built into it, and where its exact source can be had.
source_dir=$work/source/qtbase
licences=$prefix/licences
mkdir -p "$licences"
cp "$source_dir/LICENSES/LGPL-3.0-only.txt" "$licences/Qt-LGPL-3.0.txt"
# Each library that Qt builds into the libraries shipped, and its licence
# files in Qt's source.
while read -r library files; do
  for file in $files; do
    cat "$source_dir/src/3rdparty/$file"
  done >"$licences/$library.txt"
done <<'LIST'
zlib zlib/LICENSE
libpng libpng/LICENSE
FreeType freetype/LICENSE.txt freetype/docs/FTL.TXT
HarfBuzz harfbuzz-ng/COPYING
PCRE2 pcre2/LICENCE pcre2/LICENCE-SLJIT
double-conversion double-conversion/LICENSE
md4c md4c/LICENSE.md
TinyCBOR tinycbor/LICENSE
easing-equations easing/LICENSE
SHA-2-rfc6234 rfc6234/LICENSE
SHA-3 sha3/CC0_LICENSE sha3/BRG_ENDIAN_LICENSE
BLAKE2 blake2/COPYING
sRGB-colour-profile icc/LICENSE.txt
LIST
{
  echo "Qt $qt_version for Windows x64, built from Debian's source package"
  echo "qt6-base $qt_version (Core, Gui, Widgets, Test and their plugins)."
  echo
  echo "The exact source: on a Debian 12 machine, 'apt-get source qt6-base=$qt_version';"
  echo "or https://snapshot.debian.org/package/qt6-base/$qt_version/: these files (SHA-256):"
  echo
  sed -n '/^Checksums-Sha256:/,/^[^ C]/s/^ \([0-9a-f]*\) [0-9]* \(.*\)/  \2  \1/p' "$dsc"
  echo
  echo "Built with $compiler, the options:"
  printf '  %s\n' "${configure_options[@]}"
} >"$prefix/pelmora-qt-source.txt"

printf '%s\n' "${configure_options[@]}" >"$prefix/pelmora-qt-complete"
rm -rf "$work"
echo "$prefix"
