#!/usr/bin/env bash
# Cross-builds the library, the app core, pelmora-scan.exe and their test
# suites for Windows x64 with mingw-w64 into build-windows/ (programs in
# build-windows/bin/).
#
#   tools/build_windows.sh            build
#   tools/build_windows.sh --test     build, then run the suites under wine
#   tools/build_windows.sh --package  build, then make the release zip
#
# The suites run under wine in a prefix of their own (build-windows/wine),
# made on first use, with one wineserver kept up for the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
make_package=0
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=1 ;;
    --package) make_package=1 ;;
    -h | --help)
      sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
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
# A Linux build beside it lets the tests compare the two builds' outputs, and
# gives the window icon that the programs' resource holds (drawn with Qt,
# which the cross build lacks).
linux_build=""
if [ -x "$PWD/build/cli/pelmora-scan" ] && [ -x "$PWD/build/tools/generate-collection" ]; then
  linux_build=$PWD/build
fi
icon=$PWD/build/app/app/pelmora_style_scanner.ico
if [ ! -f "$icon" ]; then
  # A release carries the icon: without a Linux build, make one for it alone.
  if [ "$make_package" -eq 1 ] && [ ! -f "$PWD/build/build.ninja" ]; then
    cmake -S . -B "$PWD/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  if [ -f "$PWD/build/build.ninja" ]; then
    cmake --build "$PWD/build" --target window_icon >/dev/null
  fi
fi
if [ ! -f "$icon" ]; then
  echo "build_windows.sh: no Linux build (build/) to draw the icon: the programs carry none" >&2
  icon=""
fi
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin" \
  -DPELMORA_BUILD_WINDOW=OFF -DPELMORA_BUILD_BENCHMARKS=OFF \
  -DPELMORA_LINUX_BUILD_DIR="$linux_build" -DPELMORA_ICON_FILE="$icon"
cmake --build "$build" -j "$jobs"

if [ "$run_tests" -eq 1 ]; then
  export WINEPREFIX="$build/wine" WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer prompts: the suites need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Preparing the wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  wineserver --persistent
  trap 'wineserver --kill 2>/dev/null || true' EXIT
  # Wine's own services start with the first program and inherit its output:
  # start them here, on /dev/null, or ctest waits for them to close its pipes.
  wine cmd /c exit </dev/null >/dev/null 2>&1
  ctest --test-dir "$build" -j "$jobs" --output-on-failure
fi

if [ "$make_package" -eq 1 ]; then
  cmake --build "$build" --target windows_package
  ls -l "$build"/pelmora-scan-*-windows-x64.zip
fi
