#!/usr/bin/env bash
# Installs what is missing, builds the scanner and starts its window. Without a
# display it says so and scans the bundled demo collection on the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_dependencies.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/pelmora-style-scanner
fi
echo "No display found: scanning the demo collection on the command line instead."
exec build/cli/pelmora-scan scan build/demo_collection
