#!/usr/bin/env bash
# Whole-process comparison of `pelmora-scan scan` with public tools on one
# generated collection, all in one hyperfine run with a hot page cache:
#   pelmora-scan scan DIR (all cores) and --jobs 1,
#   sha256sum and openssl dgst -sha256 over the same style files,
#   jdupes -r over the tree,
#   mido (python3-mido) parsing a tenth of the style files in one process,
#   scaled up to all of them.
# Then the peak memory of `pelmora-scan scan` on 100,000 generated files.
#
# Environment: BUILD (build folder, default build), FILES (20000), SEED (1),
# RUNS (hyperfine runs per command, 3), MIDO_SHARE (parse 1 file in MIDO_SHARE,
# 10), MEMORY_FILES (100000; 0 skips the memory run), CACHE (generated
# collections, default $BUILD/bench-collections; kept between runs).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
files=${FILES:-20000}
seed=${SEED:-1}
runs=${RUNS:-3}
mido_share=${MIDO_SHARE:-10}
memory_files=${MEMORY_FILES:-100000}
cache=${CACHE:-$build/bench-collections}
scan=${SCAN:-$build/cli/pelmora-scan}
generator="$build/tools/generate-collection"
# Debian's interpreter, which has python3-mido (a python3 earlier on PATH may not).
python=/usr/bin/python3

for tool in hyperfine jdupes sha256sum openssl /usr/bin/time "$python"; do
  command -v "$tool" >/dev/null || { echo "compare_tools: $tool is missing (tools/install_dependencies.sh)" >&2; exit 2; }
done
"$python" -c 'import mido' 2>/dev/null || { echo "compare_tools: python3-mido is missing" >&2; exit 2; }
[ -x "$scan" ] && [ -x "$generator" ] || { echo "compare_tools: build first ($scan, $generator)" >&2; exit 2; }

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# A collection is generated once per size and seed and kept in the cache.
collection() {
  local dir="$cache/styles-$1-seed$seed"
  if [ ! -f "$dir.done" ]; then
    rm -rf "$dir"
    "$generator" "$dir" --files "$1" --seed "$seed" >&2
    touch "$dir.done"
  fi
  echo "$dir"
}

dir=$(collection "$files")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The style files that the scan reads: style extensions, no links, no name that is only an extension.
find "$dir" -type f \( -iname '*.sty' -o -iname '*.prs' -o -iname '*.sst' -o -iname '*.bcs' \) \
  ! -iname '.sty' ! -iname '.prs' ! -iname '.sst' ! -iname '.bcs' -print0 | sort -z >"$work/styles"
count=$(tr -cd '\0' <"$work/styles" | wc -c)
bytes=$(xargs -0 stat -c %s <"$work/styles" | awk '{s += $1} END {printf "%.0f", s}')
tr '\0' '\n' <"$work/styles" | awk -v n="$mido_share" 'NR % n == 1' >"$work/mido-list"
mido_count=$(wc -l <"$work/mido-list")

cat >"$work/mido_parse.py" <<'EOF'
import sys
import mido
parsed = failed = 0
with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as listing:
    for line in listing:
        try:
            mido.MidiFile(line.rstrip("\n"))
            parsed += 1
        except Exception:
            failed += 1
with open(sys.argv[2], "w") as out:
    print(parsed, "parsed,", failed, "failed", file=out)
EOF

cores=$(nproc)
echo "collection: $count style files, $((bytes / 1000000)) MB, in $dir"
echo "machine: $cores cores; hyperfine runs per command: $runs"

# Every command once, to check that it works and to warm the page cache.
# jdupes reads the other files of the tree too.
find "$dir" -type f -print0 | xargs -0 cat >/dev/null
status=0
"$scan" scan "$dir" >"$work/scan-out" 2>"$work/scan-err" || status=$?
if [ "$status" -gt 1 ]; then
  echo "compare_tools: pelmora-scan scan failed with status $status:" >&2
  cat "$work/scan-err" >&2
  exit 1
fi
echo "pelmora-scan scan (exit status $status):"
sed 's/^/  /' "$work/scan-out"

hyperfine --style basic --runs "$runs" --ignore-failure --export-json "$work/times.json" \
  -n "pelmora-scan scan ($cores jobs)" "'$scan' scan '$dir' >/dev/null 2>&1" \
  -n "pelmora-scan scan --jobs 1" "'$scan' scan '$dir' --jobs 1 >/dev/null 2>&1" \
  -n "sha256sum" "xargs -0 sha256sum <'$work/styles' >/dev/null" \
  -n "openssl dgst -sha256" "xargs -0 openssl dgst -sha256 <'$work/styles' >/dev/null" \
  -n "jdupes -r" "jdupes -r -q '$dir' >/dev/null" \
  -n "mido (1/$mido_share of the files)" "'$python' '$work/mido_parse.py' '$work/mido-list' '$work/mido-out'" \
  >"$work/hyperfine.log"
echo "mido on $mido_count files: $(cat "$work/mido-out")"

"$python" - "$work/times.json" "$cores" "$mido_share" "$count" "$mido_count" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
cores, share, count, mido_count = (int(v) for v in sys.argv[2:6])
median = {r["command"]: r["median"] for r in results}
names = list(median)
scan_all, scan_one, sha256sum, openssl, jdupes, mido = (median[n] for n in names)
mido_scaled = mido * count / mido_count
print()
print(f"{'command':<38}{'median s':>12}{'/ openssl':>12}")
for name in names:
    value = median[name]
    print(f"{name:<38}{value:>12.3f}{value / openssl:>12.2f}")
print(f"{'mido, scaled to all ' + str(count) + ' files':<38}{mido_scaled:>12.1f}{mido_scaled / openssl:>12.1f}")
print()
speedup = scan_one / scan_all
need = 0.7 * min(cores, 8)
def line(ok, text):
    print(("met    " if ok else "MISSED ") + text)
line(scan_one <= 3 * openssl,
     f"--jobs 1 at most 3 x openssl dgst: {scan_one / openssl:.2f} x")
line(scan_one < sha256sum, f"--jobs 1 faster than sha256sum: {scan_one:.3f} s vs {sha256sum:.3f} s")
line(speedup >= need, f"all cores {speedup:.2f} x faster than --jobs 1 (needs {need:.1f} x on {cores} cores)")
if cores >= 8:
    line(scan_all < jdupes, f"all cores faster than jdupes -r: {scan_all:.3f} s vs {jdupes:.3f} s")
else:
    print(f"n/a    all cores vs jdupes -r (needs 8 cores): {scan_all:.3f} s vs {jdupes:.3f} s")
line(mido_scaled >= 300 * scan_all,
     f"at least 300 x faster than mido (scaled from 1/{share} of the files): {mido_scaled / scan_all:.0f} x")
EOF

if [ "$memory_files" -gt 0 ]; then
  big=$(collection "$memory_files")
  xargs -0 cat < <(find "$big" -type f -print0) >/dev/null
  /usr/bin/time -v "$scan" scan "$big" >/dev/null 2>"$work/time-v" || true
  peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time-v")
  wall=$(awk -F'): ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time-v")
  echo
  if [ -z "$peak_kb" ]; then
    echo "MISSED peak memory: /usr/bin/time gave no figure"; cat "$work/time-v"
  else
    peak_mb=$((peak_kb / 1024))
    if [ "$peak_mb" -lt 600 ]; then verdict="met   "; else verdict="MISSED"; fi
    echo "$verdict peak memory of pelmora-scan scan on $memory_files files: $peak_mb MB (under 600 MB), wall $wall"
  fi
fi
