#!/usr/bin/env bash
# Installs what building needs, builds the scanner and starts its window.
# Without a display it says so and scans the bundled demo collection on the
# command line. Builds only what it starts: the window, pelmora-scan and the
# demo collection (tools/test.sh builds everything else).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_dependencies.sh --build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pelmora-style-scanner pelmora-scan demo_collection
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/pelmora-style-scanner
fi
echo "No display found: scanning the demo collection on the command line instead."
exec build/cli/pelmora-scan scan build/demo_collection
