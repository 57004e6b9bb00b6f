#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with,
# and does nothing when all of them are present. Uses sudo when not run as root.
#
#   tools/install_dependencies.sh          everything tools/test.sh (CI) uses
#   tools/install_dependencies.sh --build  only what building the programs and
#                                          their suites needs (tools/run.sh)
set -euo pipefail

# The programs (Qt for the window, OpenSSL's libcrypto) and the suites' libraries.
packages=(
  g++ cmake ninja-build pkg-config python3 unicode-data
  qt6-base-dev
  nlohmann-json3-dev libssl-dev libicu-dev
  libgtest-dev libgmock-dev googletest
)
case "${1:-}" in
  --build) ;;
  "")
    # The benchmarks, gettext's msgfmt that a test checks the catalogue
    # with, the Windows build under wine, fuzzing with clang, the tools the
    # benchmarks compare with, what the fault tests run and the shells.
    packages+=(
      libbenchmark-dev gettext
      g++-mingw-w64-x86-64-posix wine wine64
      # Qt for Windows from Debian's source (tools/build_windows_qt.sh): the
      # host tools, dpkg-source; the window's installer, and the fonts wine
      # shows it in.
      qt6-base-dev-tools dpkg-dev nsis fonts-dejavu-core unzip
      clang libclang-rt-14-dev
      hyperfine jdupes python3-mido e2fsprogs dosfstools fusefat
      util-linux xauth xvfb
      # The shells and groff that pelmora-scan's completions and manual page
      # are tried with.
      bash-completion zsh fish groff-base
    )
    ;;
  *)
    echo "install_dependencies.sh: unknown option '$1' (only --build)" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
