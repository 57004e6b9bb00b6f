#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite, also
# those of the Windows build under wine, and tests the Windows release there;
# then runs the whole suite again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, fuzzes each fuzz target for a short while and
# fuzzes the whole program (random trees scanned by the sanitizer build).
# FUZZ_SECONDS (default 30) sets the time per fuzz target and
# WHOLE_PROGRAM_SECONDS (default 60) that of the whole program; 0 skips either.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install_dependencies.sh
jobs=$(nproc)
# Everything: the programs, the suites, the benchmarks and the fuzz replays.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_BUILD_BENCHMARKS=ON \
  -DPELMORA_BUILD_FUZZERS=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

# Everything built for Windows, against Qt for Windows built once from Debian's
# source (cached in ~/.cache/pelmora), every suite under wine (the window's
# among them), then the window's zip and installer made and tested there.
JOBS="$jobs" tools/build_windows.sh --test

# Every suite under the sanitizers: the first report stops the test that made it.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMORA_SANITIZE=ON \
  -DPELMORA_BUILD_BENCHMARKS=OFF -DPELMORA_BUILD_FUZZERS=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure

fuzz_seconds=${FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
  for target in fuzz/*_fuzz.cpp; do
    fuzz/run_fuzz.sh "$(basename "$target" .cpp)" "$fuzz_seconds"
  done
fi

whole_program_seconds=${WHOLE_PROGRAM_SECONDS:-60}
if [ "$whole_program_seconds" -gt 0 ]; then
  fuzz/run_whole_program.sh "$whole_program_seconds"
fi
