#!/usr/bin/env bash
# Cross-builds everything for Windows x64 with mingw-w64 into build-windows/
# (programs in build-windows/bin/): the library, the app core, pelmora-scan.exe,
# the window pelmora-style-scanner.exe, window-screenshot.exe and the test
# suites, against Qt for Windows built once from Debian's source
# (tools/build_windows_qt.sh, cached in ~/.cache/pelmora).
#
#   tools/build_windows.sh               build
#   tools/build_windows.sh --test        build, run the suites under wine, then
#                                        make the packages and test them there
#   tools/build_windows.sh --package     make only the release: the command
#                                        line's zip, the window's zip and its
#                                        installer (no test suites built)
#   tools/build_windows.sh --screenshots render the window as a player sees
#                                        it (build-windows/screenshots)
#
# The suites run under wine in a prefix of their own (build-windows/wine),
# made on first use, with one wineserver kept up for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/wine_prefix.sh

run_tests=0
make_package=0
screenshots=0
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=1 ;;
    --package) make_package=1 ;;
    --screenshots) screenshots=1 ;;
    -h | --help)
      sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "build_windows.sh: unknown option '$arg'" >&2
      exit 2
      ;;
  esac
done

jobs=${JOBS:-$(nproc)}
build=$PWD/build-windows
qt=$(JOBS="$jobs" tools/build_windows_qt.sh | tail -n 1)

# A Linux build beside it lets the tests compare the two builds' outputs, and
# gives the window icon (drawn by a Qt program that runs here).
linux_build=""
if [ -x "$PWD/build/cli/pelmora-scan" ] && [ -x "$PWD/build/tools/generate-collection" ]; then
  linux_build=$PWD/build
fi
icon=$PWD/build/app/app/pelmora_style_scanner.ico
if [ ! -f "$icon" ]; then
  # The programs and the release carry the icon: without a Linux build, make
  # one for it alone.
  if [ ! -f "$PWD/build/build.ninja" ]; then
    cmake -S . -B "$PWD/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$PWD/build" --target window_icon >/dev/null
fi
# Qt's toolchain file finds Qt for Windows, then hands on to the project's.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin" \
  -DPELMORA_BUILD_WINDOW=ON -DPELMORA_BUILD_BENCHMARKS=OFF -DPELMORA_BUILD_FUZZERS=ON \
  -DPELMORA_LINUX_BUILD_DIR="$linux_build" -DPELMORA_ICON_FILE="$icon"
if [ "$make_package" -eq 1 ] && [ "$run_tests" -eq 0 ] && [ "$screenshots" -eq 0 ]; then
  cmake --build "$build" -j "$jobs" --target pelmora-scan pelmora-style-scanner
else
  cmake --build "$build" -j "$jobs"
fi

if [ "$run_tests" -eq 1 ]; then
  use_wine_prefix "$build/wine"
  start_wineserver
  trap 'wineserver --kill 2>/dev/null || true' EXIT
fi

if [ "$run_tests" -eq 1 ]; then
  ctest --test-dir "$build" -j "$jobs" --output-on-failure
fi

if [ "$make_package" -eq 1 ] || [ "$run_tests" -eq 1 ]; then
  cmake --build "$build" --target windows_package window_packages
  ls -l "$build"/pelmora-scan-*-windows-x64.zip "$build"/pelmora-style-scanner-*-windows-x64.zip \
    "$build"/pelmora-style-scanner-*-setup.exe
fi

if [ "$run_tests" -eq 1 ]; then
  tests/windows/test_packages.sh "$build"
fi

if [ "$screenshots" -eq 1 ]; then
  tools/windows_screenshots.sh "$build"
fi
