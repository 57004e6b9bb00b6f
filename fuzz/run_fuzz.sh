#!/usr/bin/env bash
# fuzz/run_fuzz.sh TARGET SECONDS: builds the libFuzzer targets with clang in
# build-fuzz, writes the fixture-builder seeds of TARGET and fuzzes TARGET for
# SECONDS. All fuzzer output goes to build-fuzz/logs/TARGET.log; the script
# prints the executions and the findings (crash, leak, timeout and out-of-memory
# inputs under build-fuzz/findings/TARGET).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: fuzz/run_fuzz.sh TARGET SECONDS   (TARGET e.g. parse_style_fuzz)" >&2
  exit 2
fi
target=$1
seconds=$2
cd "$(dirname "$0")/.."
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELMORA_FUZZ=ON -DPELMORA_BUILD_WINDOW=OFF -DPELMORA_BUILD_TESTS=OFF \
  -DPELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "$target" fuzz-seeds >/dev/null

seeds=$build/seeds/$target
corpus=$build/corpus/$target
findings=$build/findings/$target
log=$build/logs/$target.log
mkdir -p "$corpus" "$findings" "$(dirname "$log")"
# The seed writer itself runs under the sanitizers; leaks there are not findings.
ASAN_OPTIONS=detect_leaks=0 "$build/tools/fuzz-seeds" "$target" "$seeds" >/dev/null

status=0
"$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
  >"$log" 2>&1 || status=$?

runs=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)
execs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
echo "target:     $target"
echo "log:        $log"
echo "executions: ${execs:-unknown} ${runs:+($runs(s))}"
count=$(find "$findings" -type f | wc -l)
echo "findings:   $count"
find "$findings" -type f -printf '  %p\n'
if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
  echo "the fuzzer stopped with status $status; see the log" >&2
  exit 1
fi
