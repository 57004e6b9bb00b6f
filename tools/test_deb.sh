#!/usr/bin/env bash
# Builds the .deb from build/ (CPack) and installs it into a throw-away Debian
# root, with its dependencies from Debian's archive by their package names;
# then runs pelmora-scan --version and the window (offscreen, for a few
# seconds) from the installed files. Needs root (debootstrap, chroot) and the
# Debian archive; takes about a minute the first time and half a minute with
# the root cached, so it is not part of tools/test.sh.
#
#   tools/test_deb.sh
#
# The bare root is made once with debootstrap and kept as a tarball in
# PELMORA_DEB_ROOT_CACHE (default ~/.cache/pelmora/debian-bookworm-root.tar).
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${PELMORA_DEB_SUITE:-bookworm}
mirror=${PELMORA_DEB_MIRROR:-http://deb.debian.org/debian}
cache=${PELMORA_DEB_ROOT_CACHE:-$HOME/.cache/pelmora/debian-$suite-root.tar}

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
(cd build && cpack -G DEB -B packages >/dev/null)
deb=$(ls build/packages/pelmora-style-scanner_*_amd64.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Depends

if [ ! -f "$cache" ]; then
  echo "Making the Debian $suite root (once; cached in $cache)"
  bare=$(mktemp -d)
  debootstrap --variant=minbase "$suite" "$bare" "$mirror" >/dev/null
  mkdir -p "$(dirname "$cache")"
  tar -C "$bare" -cf "$cache" .
  rm -rf "$bare"
fi

root=$(mktemp -d)
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$cache"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

echo "Installing $name into a fresh $suite root"
chroot "$root" apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "/tmp/$name" >/dev/null
chroot "$root" dpkg -L pelmora-style-scanner | grep -E '^/usr/(bin|share/(applications|metainfo|icons/hicolor/48x48))/'

echo "Running the installed programs"
chroot "$root" pelmora-scan --version
status=0
chroot "$root" env QT_QPA_PLATFORM=offscreen timeout 5 pelmora-style-scanner || status=$?
# The window runs until it is stopped: 124 is timeout's word for that.
if [ "$status" -ne 124 ]; then
  echo "pelmora-style-scanner ended by itself with status $status" >&2
  exit 1
fi
echo "pelmora-style-scanner ran offscreen until stopped"
echo "The .deb installs and runs."
