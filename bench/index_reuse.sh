#!/usr/bin/env bash
# `pelmora-scan index scan --reuse` on an unchanged collection, hot cache,
# against `index summary` of the same index (which only loads it), in one
# hyperfine run; target: --reuse at most twice summary's time. A third
# command, the scan of an empty folder into a copy of the same index, loads,
# marks, counts and writes the whole index with nothing to walk, so the three
# times split --reuse into loading (summary), marking and writing (empty scan
# minus summary) and the walk with a status read per file (--reuse minus the
# empty scan).
#
# Environment: BUILD (build folder, default build), FILES (100000), SEED (1),
# RUNS (hyperfine runs per command, 5), CACHE (generated collections, default
# $BUILD/bench-collections; kept between runs).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
files=${FILES:-100000}
seed=${SEED:-1}
runs=${RUNS:-5}
cache=${CACHE:-$build/bench-collections}
scan=$build/cli/pelmora-scan
generator=$build/tools/generate-collection

command -v hyperfine >/dev/null || { echo "index_reuse: hyperfine is missing (tools/install_dependencies.sh)" >&2; exit 2; }
[ -x "$scan" ] && [ -x "$generator" ] || { echo "index_reuse: build first ($scan, $generator)" >&2; exit 2; }

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
dir="$cache/styles-$files-seed$seed"
if [ ! -f "$dir.done" ]; then
  rm -rf "$dir"
  "$generator" "$dir" --files "$files" --seed "$seed" >&2
  touch "$dir.done"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
echo "index_reuse: full scan of $dir into the index" >&2
"$scan" index scan "$dir" --index "$work/index.json" >/dev/null
cp "$work/index.json" "$work/other.json"
# Reuse takes over records at least 2 s older than the index write.
sleep 2
"$scan" index scan "$dir" --index "$work/index.json" --reuse >"$work/first.json"
echo "index_reuse: $(stat -c %s "$work/index.json") bytes of index, $files files" >&2

hyperfine --warmup 1 --runs "$runs" --export-markdown "$work/times.md" \
  -n summary "$scan index summary --index $work/index.json" \
  -n "scan of an empty folder" "$scan index scan $work/empty --index $work/other.json" \
  -n "scan --reuse" "$scan index scan $dir --index $work/index.json --reuse"
cat "$work/times.md"
