#!/usr/bin/env bash
# fuzz/run_whole_program.sh SECONDS [PARALLEL]: builds pelmora-scan and the
# whole-program driver with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan, then runs the driver for SECONDS with PARALLEL runs at a time
# (default 4): random trees of mutated styles, odd names, links, FIFOs,
# sockets, devices and files that change while scanned, each scanned with
# `scan --json --csv`, `index scan`, `clean`, `compare` (with a second tree
# and a crafted index), `verify` (also of crafted manifests) and `index scan
# --reuse` after edits between scans. Prints runs, time and
# findings; a finding's tree and outputs stay in build-asan/whole-program/findings.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: fuzz/run_whole_program.sh SECONDS [PARALLEL]" >&2
  exit 2
fi
seconds=$1
parallel=${2:-4}
cd "$(dirname "$0")/.."
build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=ON \
  -DPELMORA_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelmora-scan whole-program-fuzz >/dev/null
work=$PWD/$build/whole-program
rm -rf "$work"
# Every sanitizer report aborts, so it shows as a crash as well as in the text.
ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
  "$build/fuzz/whole-program-fuzz" --binary "$build/cli/pelmora-scan" --seconds "$seconds" \
  --parallel "$parallel" --work "$work"
