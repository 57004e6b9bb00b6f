#!/usr/bin/env bash
# Builds the two Debian packages, pelmora-scan and pelmora-style-scanner, into
# build-deb/packages: the programs (without the suites) built with Debian's
# hardening flags (dpkg-buildflags, hardening=+all) and packed by CPack, with
# their dependencies found by dpkg-shlibdeps. Prints each package's fields,
# size and files. tools/test_deb.sh checks and installs them.
#
#   tools/build_deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps and dpkg-buildflags, and file, with which CPack finds the programs.
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v file >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev file
fi

build=build-deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with
# the compiler's. The build type None adds nothing to Debian's flags.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DPELMORA_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" >/dev/null
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB -B packages >/dev/null)

for deb in "$build"/packages/*.deb; do
  echo "== $(basename "$deb"): $(stat -c %s "$deb") bytes"
  dpkg-deb --show --showformat='${Package} ${Version}\nInstalled-Size: ${Installed-Size} KiB\nDepends: ${Depends}\nBreaks: ${Breaks}\nReplaces: ${Replaces}\n' "$deb"
  dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print "  " $NF}'
done
