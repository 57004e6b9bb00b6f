#!/usr/bin/env bash
# Builds the two Debian packages (tools/build_deb.sh) and tries them as a
# distribution and its users would:
#  1. lintian on both (an error or a warning fails), appstreamcli validate
#     --pedantic --no-net on the metainfo and desktop-file-validate on the
#     desktop entry;
#  2. each package installed alone into a fresh Debian root, with apt from a
#     local repository of the two, and both together from their files;
#     pelmora-scan alone must bring no Qt and no X library, and scans the demo
#     collection there; the window runs offscreen for a few seconds;
#  3. an upgrade from the previous package, which held both programs, built
#     once from commit PELMORA_DEB_PREVIOUS (default a0761fe, the last with one
#     package) in a throw-away tree; then the window's package removed, with
#     pelmora-scan still working.
# Prints what each install brought (packages, KiB) and the installed files.
# Needs root (debootstrap, chroot, mount) and Debian's archive; not part of
# tools/test.sh.
#
#   tools/test_deb.sh
#
# The bare root is made once with debootstrap and kept as a tarball in
# PELMORA_DEB_CACHE (default ~/.cache/pelmora), with the previous package and
# the packages that apt downloads.
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${PELMORA_DEB_SUITE:-bookworm}
mirror=${PELMORA_DEB_MIRROR:-http://deb.debian.org/debian}
cache=${PELMORA_DEB_CACHE:-$HOME/.cache/pelmora}
previous_commit=${PELMORA_DEB_PREVIOUS:-a0761fe}
jobs=${JOBS:-$(nproc)}

for tool in lintian:lintian appstreamcli:appstream desktop-file-validate:desktop-file-utils \
  debootstrap:debootstrap dpkg-scanpackages:dpkg-dev; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tool#*:}"
  fi
done

JOBS=$jobs tools/build_deb.sh
packages=$PWD/build-deb/packages
scan_deb=$(ls "$packages"/pelmora-scan_*.deb)
window_deb=$(ls "$packages"/pelmora-style-scanner_*.deb)
version=$(dpkg-deb --field "$scan_deb" Version)

failures=()
echo "== lintian"
# Informational tags too (-I); an error or a warning fails the check.
lintian -I --fail-on error,warning "$scan_deb" "$window_deb" || failures+=(lintian)

contents=$(mktemp -d)
roots=()
cleanup() {
  for root in "${roots[@]}"; do
    umount "$root/var/cache/apt/archives" "$root/proc" 2>/dev/null || true
    rm -rf "$root"
  done
  rm -rf "$contents"
}
trap cleanup EXIT
dpkg-deb --extract "$window_deb" "$contents"
echo "== appstreamcli validate --pedantic --no-net"
appstreamcli validate --pedantic --no-net "$contents"/usr/share/metainfo/*.metainfo.xml ||
  failures+=(appstreamcli)
echo "== desktop-file-validate"
if desktop-file-validate "$contents"/usr/share/applications/*.desktop; then
  echo "no findings"
else
  failures+=(desktop-file-validate)
fi

# The previous package: CPack's one package of both programs.
previous_dir=$cache/previous-$previous_commit
if ! ls "$previous_dir"/*.deb >/dev/null 2>&1; then
  echo "== Building the previous package from $previous_commit (once; cached in $previous_dir)"
  tree=build-deb/previous
  rm -rf "$tree"
  mkdir -p "$tree"
  git archive "$previous_commit" | tar -x -C "$tree"
  cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELMORA_BUILD_TESTS=OFF -DPELMORA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$tree/build" -j "$jobs" >/dev/null
  (cd "$tree/build" && cpack -G DEB -B packages >/dev/null)
  mkdir -p "$previous_dir"
  cp "$tree"/build/packages/*.deb "$previous_dir/"
  rm -rf "$tree"
fi
previous_deb=$(ls "$previous_dir"/*.deb | head -1)

bare=$cache/debian-$suite-root.tar
if [ ! -f "$bare" ]; then
  echo "== Making the Debian $suite root (once; cached in $bare)"
  made=$(mktemp -d)
  debootstrap --variant=minbase "$suite" "$made" "$mirror" >/dev/null
  mkdir -p "$cache"
  tar -C "$made" -cf "$bare" .
  rm -rf "$made"
fi
archives=$cache/apt-archives
mkdir -p "$archives/partial"

# The local repository from which apt installs the new packages by name.
repository=$(mktemp -d)
roots+=("$repository")
cp "$scan_deb" "$window_deb" "$previous_deb" "$repository/"
(cd "$repository" && dpkg-scanpackages --multiversion . /dev/null >Packages 2>/dev/null)

# A fresh root in $root: the bare root, its /proc, apt's downloads kept in the
# cache, and the local repository.
fresh_root() {
  root=$(mktemp -d)
  roots+=("$root")
  tar -C "$root" -xf "$bare"
  # Open to apt's own user, which downloads the packages (the tarball keeps
  # the mode of the folder that debootstrap filled).
  chmod 755 "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # No service starts in the root.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  mount -t proc proc "$root/proc"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  cp -r "$repository" "$root/repository"
  echo "deb [trusted=yes] file:/repository ./" >"$root/etc/apt/sources.list.d/pelmora.list"
  apt_get update
}
in_root() { chroot "$root" env LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes "$@"; }
# apt-get in the root, quiet, without a terminal for dpkg.
apt_get() { in_root apt-get -y -qq -o Dpkg::Use-Pty=0 "$@" >/dev/null; }
installed() { in_root dpkg-query -W -f '${Package}\t${Installed-Size}\n' | sort; }
# apt-get install ARGS... in the root, and what it brought: the number of
# packages and their installed size.
apt_install() {
  local before after added
  before=$(installed)
  apt_get install --no-install-recommends "$@"
  after=$(installed)
  added=$(comm -13 <(echo "$before") <(echo "$after"))
  echo "apt-get install $*: $(echo "$added" | grep -c .) packages new or changed," \
    "$(echo "$added" | awk -F'\t' '{kib += $2} END {print kib + 0}') KiB"
  if [ "$(echo "$added" | grep -c .)" -le 5 ]; then
    echo "  $(echo "$added" | cut -f1 | tr '\n' ' ')"
  fi
}
fail() {
  echo "FAILED: $*" >&2
  failures+=("$1")
}
# The window, offscreen, runs until it is stopped: 124 is timeout's word for that.
run_window() {
  local status=0
  in_root env QT_QPA_PLATFORM=offscreen timeout 5 pelmora-style-scanner 2>/dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    echo "pelmora-style-scanner ran offscreen until stopped"
  else
    fail window "pelmora-style-scanner ended by itself with status $status"
  fi
}
owner() { in_root dpkg-query -S "$1" | cut -d: -f1; }
# The files (not the folders) that the installed package $1 holds.
files_of() {
  in_root dpkg -L "$1" | while read -r file; do
    [ -d "$root$file" ] || echo "  $file"
  done
}
# pelmora-scan scans the demo collection (from build-deb) with a JSON report.
scan_demo() {
  rm -rf "$root/tmp/demo"
  cp -r build-deb/demo_collection "$root/tmp/demo"
  if in_root pelmora-scan scan /tmp/demo --language en --json /tmp/report.json; then
    grep -q '"program": "Pelmora Style Scanner"' "$root/tmp/report.json" || fail "$1" "no scan report"
  else
    fail "$1" "the scan failed"
  fi
}

echo "== pelmora-scan alone"
fresh_root
apt_install pelmora-scan
gui=$(installed | cut -f1 | grep -E '^(libqt|qt6|libx11|libxcb|libwayland|libgl|libegl)' || true)
[ -z "$gui" ] || fail scan-alone "pelmora-scan brought Qt or X libraries: $gui"
echo "ldd /usr/bin/pelmora-scan:"
in_root ldd /usr/bin/pelmora-scan | sed 's/ (0x[0-9a-f]*)//; s/^/ /'
files_of pelmora-scan
in_root pelmora-scan --version
scan_demo scan-alone

echo "== pelmora-style-scanner alone (apt brings pelmora-scan)"
fresh_root
apt_install pelmora-style-scanner
[ "$(in_root dpkg-query -W -f '${Version}' pelmora-scan)" = "$version" ] ||
  fail window-alone "pelmora-scan $version not installed"
files_of pelmora-style-scanner
run_window

echo "== Both together, from their files"
fresh_root
cp "$scan_deb" "$window_deb" "$root/tmp/"
apt_install "/tmp/$(basename "$scan_deb")" "/tmp/$(basename "$window_deb")"
in_root pelmora-scan --version | head -1
run_window

echo "== Upgrade from $(basename "$previous_deb")"
fresh_root
cp "$previous_deb" "$root/tmp/"
apt_install "/tmp/$(basename "$previous_deb")"
old_files=$(in_root dpkg -L pelmora-style-scanner | grep -E '\.(desktop|xml)$')
apt_install pelmora-style-scanner
for package in pelmora-scan pelmora-style-scanner; do
  got=$(in_root dpkg-query -W -f '${Version} ${db:Status-Abbrev}' "$package")
  echo "$package $got"
  [ "$got" = "$version ii " ] || fail upgrade "$package is $got after the upgrade"
done
[ "$(owner /usr/bin/pelmora-scan)" = pelmora-scan ] || fail upgrade "pelmora-scan's owner"
# The desktop entry and metainfo under their old names are gone.
for file in $old_files; do
  [ ! -e "$root$file" ] || fail upgrade "$file of the previous package left behind"
done
run_window
apt_get remove pelmora-style-scanner
scan_demo remove
echo "pelmora-style-scanner removed; pelmora-scan still scans"

if [ ${#failures[@]} -gt 0 ]; then
  echo "test_deb.sh: failed: ${failures[*]}" >&2
  exit 1
fi
echo "The packages pass lintian and the metadata checks, install alone, together and as an upgrade, and run."
