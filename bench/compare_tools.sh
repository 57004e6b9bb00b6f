#!/usr/bin/env bash
# Whole-process speed and memory of `pelmora-scan scan` beside public tools,
# on generated collections, with every target printed as met or MISSED and
# the measured gap. Run it on a quiet machine: other loads slow the all-core
# scan most. It prints `uptime` before and after, so a reader can tell.
#
# What it measures, in this order:
#  1. Hot cache, one hyperfine run over FILES generated files: the scan on all
#     cores and with --jobs 1, sha256sum and openssl dgst -sha256 over the
#     same style files, jdupes -r over the tree (a reference: it reads only
#     files of equal size), mido (python3-mido) parsing 1 in MIDO_SHARE
#     files, scaled up to all of them, and `pelmora-scan sections` on all
#     cores.
#  2. Hot cache, PAIRS paired runs of the all-core scan and --jobs 1, the
#     order alternating from pair to pair; the speed-up is the median of the
#     pairs' ratios.
#  3. The serial tail, timed inside the process by bench/scan_tail_bench
#     (PAIRS runs, medians): from the last file's analysis to the end of the
#     records (marking, summary, freeing), as a share of the whole scan; and
#     the heap that the scan's records hold, per record.
#  4. bench/parse_bench (PARSE_REPS repetitions, interleaved, the quickest
#     of each): the analysis in memory and analyze_style_file against OpenSSL
#     SHA-256 over the bytes the analysis hashes (the file plus its normalised
#     event stream), and the section audit, for the realistic 40 KB style and
#     the 30 MB file.
#  5. Cold cache (COLD_RUNS runs each, medians, caches dropped before each):
#     cat of every file, jdupes -r and the all-core scan. COLD=all drops the
#     whole page cache with dentries and inodes (/proc/sys/vm/drop_caches,
#     needs root); COLD=files evicts only the collection's pages
#     (posix_fadvise DONTNEED, no root needed, leaves directory entries
#     cached, and spares the caches of other users of a shared machine);
#     COLD=auto (default) takes all where it may write drop_caches, else
#     files; COLD=0 skips.
#  6. A throttled device (THROTTLE_MBPS MB/s, 0 skips): THROTTLE_FILES files
#     generated onto an ext4 image on a loop device, read in a cgroup with a
#     read limit on that device (cgroup v2 io.max or v1 blkio), the file
#     system mounted anew before each run so that nothing is cached: cat of
#     every file, jdupes -r and the scan. Needs root, losetup, mkfs.ext4 and a
#     cgroup with the io (blkio) controller; skipped with the reason otherwise.
#  7. Peak memory (resident set) with MEMORY_FILES files (0 skips): the scan,
#     and the window (build/tools/qt/window-screenshot, offscreen) holding the
#     results of the same scan.
#  8. The style index with INDEX_FILES files (0 skips), hot cache, INDEX_RUNS
#     runs each (medians): `index scan` into a new index on all cores beside
#     `scan` of the same folder, `index summary` of that index beside
#     Python's json.load of the same file (one run, it takes seconds), both
#     with their peaks, `index scan --reuse` with nothing changed, and
#     bench/index_bench's save_index and load_index of 100,000 records.
#  9. The scale row: SCALE (1000 10000 100000 1000000) generated styles of
#     SCALE_KB (1: the smallest the generator makes, about 5 KB) each: `scan`,
#     `index scan` and `index summary`, time and peak per style; then the
#     window's results with SCALE_RESULTS (1000000) records: every refresh of
#     bench/results_bench, and the window (window-screenshot) holding the
#     results of the largest collection scanned. A size whose files would not
#     fit in the free space of the cache folder (with room to spare) is
#     skipped with the reason; SCALE_CLEAN=1 removes each scale collection
#     after its row (a million files take gigabytes).
#
# Targets (the verdict lines at the end, each with its gap: the room to spare
# when positive, what is missing when negative):
#  - serial tail at most 5 % of the all-core scan (median of step 3);
#  - all cores at least 0.75 x min(cores, 16) times as fast as --jobs 1 (step 2)
#    and at most 0.2 x openssl dgst -sha256 over the same files (step 1);
#  - --jobs 1 at most 3 x openssl dgst -sha256 over the same files (step 1);
#  - 40 KB style: analysis in memory at least 0.85 of OpenSSL's speed,
#    analyze_style_file as a scan calls it (its root resolved once) at least
#    0.75 (step 4; the call that resolves its root is printed beside it);
#    the 30 MB file no slower than
#    before: at least PARSE_30MB_BEFORE of OpenSSL's speed (the parser before
#    the 40 KB work measured 0.97-0.98 on a 15-core EPYC; 0.95 leaves room
#    for the noise of repeated runs); the section audit of the 40 KB style at
#    most the time of its analysis (step 4);
#  - heap per record at most 2 KB (step 3); scan and window peaks under 400 MB
#    with 100,000 files (step 7);
#  - cold cache: the scan no slower than cat (step 5); throttled: the scan
#    within 10 % of cat, reading at the device's speed (step 6);
#  - sections of the folder no slower than its all-core scan (step 1);
#  - the index (step 8): index scan at most 1.5 x (scan + save_index);
#    index summary at most 1 s, its peak at most 1.5 x the file's size, at
#    least 10 x as fast as json.load; save_index no slower than load_index;
#    index scan --reuse with no change at most 2 x index summary;
#  - the scale row (step 9): for scan, index scan and index summary, time
#    and peak per style at every size within 1.5 x the 10,000 figure; every
#    refresh of the results bench with SCALE_RESULTS records under 100 ms,
#    and the window holding them under 2.5 GB;
#  - and, as before: --jobs 1 faster than sha256sum, at least 300 x faster
#    than mido. jdupes -r is printed beside the all-core scan as a reference
#    ("ref"): it reads only the files that share a size with another.
#
# Environment: BUILD (build folder, default build), FILES (20000), SEED (1),
# RUNS (hyperfine runs per command, 3), PAIRS (7, at least 5), MIDO_SHARE (10),
# PARSE_REPS (20), COLD (auto), COLD_RUNS (3), THROTTLE_MBPS (30),
# THROTTLE_FILES (2000), MEMORY_FILES (100000), PARSE_30MB_BEFORE (0.95),
# INDEX_FILES (MEMORY_FILES), INDEX_RUNS (3), SCALE (1000 10000 100000 1000000),
# SCALE_KB (1), SCALE_RESULTS (1000000), SCALE_CLEAN (0),
# CACHE (generated collections, default $BUILD/bench-collections; kept).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
files=${FILES:-20000}
seed=${SEED:-1}
runs=${RUNS:-3}
pairs=${PAIRS:-7}
mido_share=${MIDO_SHARE:-10}
parse_reps=${PARSE_REPS:-20}
cold=${COLD:-auto}
cold_runs=${COLD_RUNS:-3}
throttle_mbps=${THROTTLE_MBPS:-30}
throttle_files=${THROTTLE_FILES:-2000}
memory_files=${MEMORY_FILES:-100000}
parse_30mb_before=${PARSE_30MB_BEFORE:-0.95}
index_files=${INDEX_FILES:-$memory_files}
index_runs=${INDEX_RUNS:-3}
scale_sizes=${SCALE:-1000 10000 100000 1000000}
scale_kb=${SCALE_KB:-1}
scale_results=${SCALE_RESULTS:-1000000}
scale_clean=${SCALE_CLEAN:-0}
cache=${CACHE:-$build/bench-collections}
scan=${SCAN:-$build/cli/pelmora-scan}
generator="$build/tools/generate-collection"
tail_bench="$build/bench/scan_tail_bench"
parse_bench="$build/bench/parse_bench"
index_bench="$build/bench/index_bench"
results_bench="$build/bench/results_bench"
window="$build/tools/qt/window-screenshot"
# Debian's interpreter, which has python3-mido (a python3 earlier on PATH may not).
python=/usr/bin/python3

for tool in hyperfine jdupes sha256sum openssl /usr/bin/time "$python"; do
  command -v "$tool" >/dev/null || { echo "compare_tools: $tool is missing (tools/install_dependencies.sh)" >&2; exit 2; }
done
"$python" -c 'import mido' 2>/dev/null || { echo "compare_tools: python3-mido is missing" >&2; exit 2; }
for program in "$scan" "$generator" "$tail_bench" "$parse_bench" "$index_bench" "$results_bench"; do
  [ -x "$program" ] || { echo "compare_tools: build first ($program)" >&2; exit 2; }
done
[ "$pairs" -ge 5 ] || { echo "compare_tools: PAIRS must be at least 5" >&2; exit 2; }

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
work=$(mktemp -d)
verdicts="$work/verdicts"
: >"$verdicts"
cleanup_steps=()
cleanup() {
  local step
  for step in "${cleanup_steps[@]}"; do eval "$step" || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A verdict line: met, MISSED, n/a (not measured here) or ref (a reference).
verdict() { printf '%-7s%s\n' "$1" "$2" | tee -a "$verdicts"; }
met_or_missed() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
# The gap to a target: "at_most MEASURED LIMIT" or "at_least MEASURED LIMIT";
# positive is room to spare, negative what is missing, also as a share of the limit.
gap() {
  awk -v kind="$1" -v m="$2" -v t="$3" 'BEGIN {
    g = kind == "at_most" ? t - m : m - t
    printf "gap %+.4g (%+.1f %% of the target)", g, t != 0 ? 100 * g / t : 0 }'
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
now_ns() { date +%s%N; }
# Seconds that "$@" takes, its output discarded.
seconds_of() {
  local start end
  start=$(now_ns)
  "$@" >/dev/null 2>&1 || true
  end=$(now_ns)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", (b - a) / 1e9}'
}

# A collection is generated once per size and seed (and style size in KB,
# when given as $2) and kept in the cache.
collection() {
  local dir="$cache/styles-$1-seed$seed" size=()
  if [ -n "${2:-}" ]; then
    dir="$cache/styles-$1-${2}kb-seed$seed"
    size=(--size "$2")
  fi
  if [ ! -f "$dir.done" ]; then
    rm -rf "$dir"
    "$generator" "$dir" --files "$1" --seed "$seed" "${size[@]}" >&2
    touch "$dir.done"
  fi
  echo "$dir"
}
# Seconds and peak resident set in MB of "$@", output discarded: "SECONDS MB".
time_and_peak() {
  /usr/bin/time -f '%e %M' -o "$work/time-f" "$@" >/dev/null 2>&1 || true
  awk '{printf "%.3f %.1f\n", $1, $2 / 1024}' "$work/time-f"
}

# The style files that the scan reads: style extensions, no links, no name
# that is only an extension.
style_files() {
  find "$1" -type f \( -iname '*.sty' -o -iname '*.prs' -o -iname '*.sst' -o -iname '*.bcs' \) \
    ! -iname '.sty' ! -iname '.prs' ! -iname '.sst' ! -iname '.bcs' -print0 | sort -z
}

cores=$(nproc)
echo "machine: $cores cores; $(uptime)"
dir=$(collection "$files")
style_files "$dir" >"$work/styles"
count=$(tr -cd '\0' <"$work/styles" | wc -c)
bytes=$(xargs -0 stat -c %s <"$work/styles" | awk '{s += $1} END {printf "%.0f", s}')
tr '\0' '\n' <"$work/styles" | awk -v n="$mido_share" 'NR % n == 1' >"$work/mido-list"
mido_count=$(wc -l <"$work/mido-list")
echo "collection: $count style files, $((bytes / 1000000)) MB, in $dir"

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

# ---- 1. Hot cache, one hyperfine run ----
echo
echo "== 1. hot cache (hyperfine, $runs runs per command)"
# Every command once, to check that it works and to warm the page cache;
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
  -n "pelmora-scan sections ($cores jobs)" "'$scan' sections '$dir' >/dev/null 2>&1" \
  >"$work/hyperfine.log"
echo "mido on $mido_count files: $(cat "$work/mido-out")"
"$python" - "$work/times.json" "$cores" "$mido_share" "$count" "$mido_count" >"$work/hot" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
cores, share, count, mido_count = (int(v) for v in sys.argv[2:6])
median = {r["command"]: r["median"] for r in results}
names = list(median)
scan_all, scan_one, sha256sum, openssl, jdupes, mido, sections_all = (median[n] for n in names)
mido_scaled = mido * count / mido_count
def gap(measured, target, at_most):
    g = target - measured if at_most else measured - target
    return f"gap {g:+.4g} ({100 * g / target:+.1f} % of the target)"
print(f"{'command':<38}{'median s':>12}{'/ openssl':>12}")
for name in names:
    value = median[name]
    print(f"{name:<38}{value:>12.3f}{value / openssl:>12.2f}")
print(f"{'mido, scaled to all ' + str(count) + ' files':<38}{mido_scaled:>12.1f}{mido_scaled / openssl:>12.1f}")
print(f"VERDICT {int(scan_all <= 0.2 * openssl)} all cores at most 0.2 x openssl dgst -sha256 over the same files: {scan_all / openssl:.3f} x ({scan_all:.3f} s vs {openssl:.3f} s); {gap(scan_all / openssl, 0.2, True)}")
print(f"VERDICT {int(scan_one <= 3 * openssl)} --jobs 1 at most 3 x openssl dgst -sha256 over the same files: {scan_one / openssl:.2f} x ({scan_one:.3f} s vs {openssl:.3f} s); {gap(scan_one / openssl, 3, True)}")
print(f"VERDICT {int(scan_one < sha256sum)} --jobs 1 faster than sha256sum: {scan_one:.3f} s vs {sha256sum:.3f} s; {gap(scan_one, sha256sum, True)}")
# jdupes reads only the files that share a size with another: a reference, not a target.
print(f"VERDICT ref all cores beside jdupes -r: {scan_all:.3f} s vs {jdupes:.3f} s ({scan_all / jdupes:.2f} x)")
print(f"VERDICT {int(sections_all <= scan_all)} sections of the folder no slower than its scan, all cores: {sections_all:.3f} s vs {scan_all:.3f} s; {gap(sections_all, scan_all, True)}")
print(f"VERDICT {int(mido_scaled >= 300 * scan_all)} at least 300 x faster than mido (scaled from 1/{share} of the files): {mido_scaled / scan_all:.0f} x; {gap(mido_scaled / scan_all, 300, False)}")
EOF
grep -v '^VERDICT' "$work/hot"
hot_verdicts() {
  grep '^VERDICT' "$work/hot" | while read -r _ ok text; do
    case "$ok" in
      n/a | ref) verdict "$ok" "$text" ;;
      *) verdict "$(met_or_missed "$ok")" "$text" ;;
    esac
  done
}

# ---- 2. Paired runs: all cores and --jobs 1, alternating ----
echo
echo "== 2. hot cache, $pairs paired runs of the all-core scan and --jobs 1, alternating"
: >"$work/pairs"
for i in $(seq 1 "$pairs"); do
  if [ $((i % 2)) = 1 ]; then
    all=$(seconds_of "$scan" scan "$dir")
    one=$(seconds_of "$scan" scan "$dir" --jobs 1)
  else
    one=$(seconds_of "$scan" scan "$dir" --jobs 1)
    all=$(seconds_of "$scan" scan "$dir")
  fi
  echo "$all $one" >>"$work/pairs"
  printf '  pair %d: all cores %.3f s, --jobs 1 %.3f s, ratio %.2f\n' "$i" "$all" "$one" \
    "$(awk -v a="$all" -v b="$one" 'BEGIN {print b / a}')"
done
all_median=$(awk '{print $1}' "$work/pairs" | median)
one_median=$(awk '{print $2}' "$work/pairs" | median)
ratio_median=$(awk '{print $2 / $1}' "$work/pairs" | median)
need=$(awk -v c="$cores" 'BEGIN {printf "%.2f", 0.75 * (c < 16 ? c : 16)}')
printf '  medians: all cores %.3f s, --jobs 1 %.3f s, ratio %.2f (needs %s on %d cores)\n' \
  "$all_median" "$one_median" "$ratio_median" "$need" "$cores"

# ---- 3. The serial tail, inside the process ----
echo
echo "== 3. serial tail and heap per record (bench/scan_tail_bench, $pairs runs)"
: >"$work/tail"
for i in $(seq 1 "$pairs"); do
  "$tail_bench" "$dir" | tee -a "$work/tail" | sed 's/^/  /'
done
field() { sed -E "s/.* $1=([0-9.]+).*/\1/" "$work/tail" | median; }
tail_share=$(field tail_share)
tail_seconds=$(field tail)
total_seconds=$(field total)
heap_per_record=$(field heap_per_record)
printf '  medians: scan %.3f s, after the last file %.4f s = %.2f %%, heap %s bytes per record\n' \
  "$total_seconds" "$tail_seconds" "$tail_share" "$heap_per_record"

# ---- 4. parse_bench ----
echo
echo "== 4. bench/parse_bench ($parse_reps repetitions, interleaved, the quickest of each)"
"$parse_bench" --benchmark_filter='BM_(Analysis|AnalyzeStyleFile|AnalyzeWalkedStyleFile|AuditSections|OpenSslSha256)/' \
  --benchmark_repetitions="$parse_reps" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/parse.json" 2>/dev/null
"$python" - "$work/parse.json" "$parse_30mb_before" >"$work/parse" <<'EOF'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
before = float(sys.argv[2])
fastest = {r["run_name"]: r["real_time"] for r in rows if r.get("aggregate_name") == "min"}
def gap(measured, target, at_most):
    g = target - measured if at_most else measured - target
    return f"gap {g:+.4g} ({100 * g / target:+.1f} % of the target)"
def ratio(name, size):
    return fastest[f"BM_OpenSslSha256/{size}"] / fastest[f"{name}/{size}"]
print(f"{'benchmark':<28}{'40 KB us':>12}{'/ openssl':>12}{'30 MB ms':>12}{'/ openssl':>12}")
for name in ("BM_OpenSslSha256", "BM_Analysis", "BM_AnalyzeWalkedStyleFile", "BM_AnalyzeStyleFile",
             "BM_AuditSections"):
    print(f"{name:<28}{fastest[name + '/0']:>12.1f}{ratio(name, 0):>12.2f}"
          f"{fastest[name + '/1'] / 1000:>12.2f}{ratio(name, 1):>12.2f}")
print("(speed as a share of OpenSSL's over the bytes the analysis hashes; Walked: analyze_style_file")
print(" as a scan calls it, its root resolved once; the row below it resolves its root on each call)")
a0, f0, a1 = ratio("BM_Analysis", 0), ratio("BM_AnalyzeWalkedStyleFile", 0), ratio("BM_Analysis", 1)
print(f"VERDICT {int(a0 >= 0.85)} 40 KB style: analysis in memory at least 0.85 of OpenSSL's speed: {a0:.2f}; {gap(a0, 0.85, False)}")
print(f"VERDICT {int(f0 >= 0.75)} 40 KB style: analyze_style_file (as a scan calls it) at least 0.75 of OpenSSL's speed: {f0:.2f} (resolving its root on each call: {ratio('BM_AnalyzeStyleFile', 0):.2f}); {gap(f0, 0.75, False)}")
audit, analysis = fastest["BM_AuditSections/0"], fastest["BM_Analysis/0"]
print(f"VERDICT {int(audit <= analysis)} 40 KB style: section audit at most the time of the analysis: {audit:.1f} us vs {analysis:.1f} us; {gap(audit, analysis, True)}")
print(f"VERDICT {int(a1 >= before)} 30 MB file: analysis no slower than before ({before:.2f} of OpenSSL's speed): {a1:.2f}; {gap(a1, before, False)}")
EOF
grep -v '^VERDICT' "$work/parse"

# ---- 5. Cold cache ----
echo
drop_all() { sync && echo 3 >/proc/sys/vm/drop_caches; }
drop_files() {
  find "$dir" -type f -print0 | "$python" -c '
import os, sys
for name in sys.stdin.buffer.read().split(b"\0"):
    if name:
        fd = os.open(name, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)'
}
if [ "$cold" = auto ]; then
  if [ -w /proc/sys/vm/drop_caches ]; then cold=all; else cold=files; fi
fi
if [ "$cold" = 0 ]; then
  echo "== 5. cold cache: skipped (COLD=0)"
else
  if [ "$cold" = all ]; then
    drop=drop_all
    how="the whole page cache, dentries and inodes dropped before each run"
  else
    drop=drop_files
    how="the collection's pages evicted before each run (directory entries stay cached)"
  fi
  echo "== 5. cold cache ($how; $cold_runs runs each, medians)"
  : >"$work/cold"
  for i in $(seq 1 "$cold_runs"); do
    $drop
    echo "cat $(seconds_of sh -c "find '$dir' -type f -print0 | xargs -0 cat")" >>"$work/cold"
    $drop
    echo "jdupes $(seconds_of jdupes -r -q "$dir")" >>"$work/cold"
    $drop
    echo "scan $(seconds_of "$scan" scan "$dir")" >>"$work/cold"
  done
  cold_cat=$(awk '$1 == "cat" {print $2}' "$work/cold" | median)
  cold_jdupes=$(awk '$1 == "jdupes" {print $2}' "$work/cold" | median)
  cold_scan=$(awk '$1 == "scan" {print $2}' "$work/cold" | median)
  printf '  cat of every file %.3f s, jdupes -r %.3f s (reference), pelmora-scan scan %.3f s\n' \
    "$cold_cat" "$cold_jdupes" "$cold_scan"
fi

# ---- 6. Throttled device ----
echo
throttle_reason=""
if [ "$throttle_mbps" = 0 ]; then
  throttle_reason="THROTTLE_MBPS=0"
elif [ "$(id -u)" != 0 ]; then
  throttle_reason="needs root"
elif ! command -v losetup >/dev/null || ! command -v mkfs.ext4 >/dev/null; then
  throttle_reason="needs losetup and mkfs.ext4"
elif [ -f /sys/fs/cgroup/cgroup.controllers ] && grep -qw io /sys/fs/cgroup/cgroup.controllers; then
  cgroup="/sys/fs/cgroup/pelmora-bench-$$"
  limit_file=io.max
elif [ -f /sys/fs/cgroup/blkio/blkio.throttle.read_bps_device ]; then
  cgroup="/sys/fs/cgroup/blkio/pelmora-bench-$$"
  limit_file=blkio.throttle.read_bps_device
else
  throttle_reason="no cgroup with the io (blkio) controller"
fi
if [ -z "$throttle_reason" ]; then
  small=$(collection "$throttle_files")
  image="$work/throttled.img"
  mnt="$work/throttled"
  size_mb=$(($(du -sm "$small" | cut -f1) * 3 / 2 + 64))
  if truncate -s "${size_mb}M" "$image" && mkfs.ext4 -q -F "$image" &&
    loop=$(losetup --find --show --direct-io=on "$image" 2>/dev/null); then
    cleanup_steps+=("losetup -d '$loop'")
    mkdir -p "$mnt"
    if mount "$loop" "$mnt"; then
      cleanup_steps=("umount '$mnt'" "${cleanup_steps[@]}")
      cp -a "$small" "$mnt/styles"
      device=$(cat "/sys/block/$(basename "$loop")/dev")
      if mkdir "$cgroup" 2>/dev/null; then
        cleanup_steps+=("rmdir '$cgroup'")
        bps=$((throttle_mbps * 1000000))
        if [ "$limit_file" = io.max ]; then limit="$device rbps=$bps"; else limit="$device $bps"; fi
        if ! echo "$limit" >"$cgroup/$limit_file" 2>/dev/null; then
          throttle_reason="the cgroup refuses the read limit"
        fi
      else
        throttle_reason="cannot make a cgroup"
      fi
    else
      throttle_reason="cannot mount a loop device"
    fi
  else
    throttle_reason="cannot set up a loop device"
  fi
fi
if [ -n "$throttle_reason" ]; then
  echo "== 6. throttled device: skipped ($throttle_reason)"
else
  throttled_mb=$(du -sm "$mnt/styles" | cut -f1)
  echo "== 6. throttled device ($throttle_mbps MB/s read limit on $loop, $throttle_files files, $throttled_mb MB, mounted anew before each run)"
  # Runs "$@" inside the throttled cgroup, after a fresh mount.
  throttled() {
    umount "$mnt" && mount "$loop" "$mnt"
    seconds_of sh -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$cgroup" "$@"
  }
  t_cat=$(throttled sh -c "find '$mnt/styles' -type f -print0 | xargs -0 cat")
  t_jdupes=$(throttled jdupes -r -q "$mnt/styles")
  t_scan=$(throttled "$scan" scan "$mnt/styles")
  printf '  cat of every file %.2f s, jdupes -r %.2f s (reference), pelmora-scan scan %.2f s\n' \
    "$t_cat" "$t_jdupes" "$t_scan"
fi

# ---- 7. Peak memory ----
echo
if [ "$memory_files" -gt 0 ]; then
  big=$(collection "$memory_files")
  echo "== 7. peak memory with $memory_files files ($big)"
  find "$big" -type f -print0 | xargs -0 cat >/dev/null
  peak_of() {  # the peak resident set of "$@" in MB, or nothing
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time-v" || true
    awk -F': ' '/Maximum resident set size/ {printf "%d", $2 / 1024}' "$work/time-v"
  }
  scan_peak=$(peak_of "$scan" scan "$big")
  echo "  pelmora-scan scan: ${scan_peak:-?} MB"
  if [ -x "$window" ]; then
    window_peak=$(QT_QPA_PLATFORM=offscreen peak_of "$window" "$work/shots" en "scan=$big")
    echo "  the window holding the results (window-screenshot, offscreen): ${window_peak:-?} MB"
  fi
fi

# ---- 8. The style index ----
echo
if [ "$index_files" -gt 0 ]; then
  idir=$(collection "$index_files")
  echo "== 8. the style index with $index_files files ($idir; hot cache, $index_runs runs each, medians)"
  find "$idir" -type f -print0 | xargs -0 cat >/dev/null
  mkdir -p "$work/index"
  : >"$work/index-times"
  for i in $(seq 1 "$index_runs"); do
    rm -f "$work/index/index.json"
    echo "index_scan $(time_and_peak "$scan" index scan "$idir" --index "$work/index/index.json")" >>"$work/index-times"
    echo "scan $(time_and_peak "$scan" scan "$idir")" >>"$work/index-times"
    echo "summary $(time_and_peak "$scan" index summary --index "$work/index/index.json")" >>"$work/index-times"
  done
  # The index must be written at least 2 s after every file for reuse to apply.
  sleep 2
  "$scan" index scan "$idir" --index "$work/index/index.json" --reuse >/dev/null
  cp -p "$work/index/index.json" "$work/index/reused.json"
  for i in $(seq 1 "$index_runs"); do
    echo "reuse $(time_and_peak "$scan" index scan "$idir" --index "$work/index/reused.json" --reuse)" >>"$work/index-times"
  done
  index_bytes=$(stat -c %s "$work/index/index.json")
  # Python's own JSON reader, as a host written in Python would load the index.
  echo "json_load $(time_and_peak "$python" -c 'import json, sys; json.load(open(sys.argv[1], encoding="utf-8"))' "$work/index/index.json")" >>"$work/index-times"
  rm -rf "$work/index"
  ifield() { awk -v k="$1" -v c="$2" '$1 == k {print $c}' "$work/index-times" | median; }
  t_index_scan=$(ifield index_scan 2); m_index_scan=$(ifield index_scan 3)
  t_scan_idx=$(ifield scan 2)
  t_summary=$(ifield summary 2); m_summary=$(ifield summary 3)
  t_reuse=$(ifield reuse 2)
  t_json=$(ifield json_load 2); m_json=$(ifield json_load 3)
  "$index_bench" --benchmark_filter='BM_(SaveIndex|LoadIndex)' --benchmark_format=json \
    >"$work/index-bench.json" 2>/dev/null || true
  read -r t_save t_load < <("$python" - "$work/index-bench.json" <<'PY'
import json, sys
try:
    rows = {r["name"].split("/")[0]: r["real_time"] for r in json.load(open(sys.argv[1]))["benchmarks"]}
    print(f'{rows["BM_SaveIndex"] / 1000:.3f} {rows["BM_LoadIndex"] / 1000:.3f}')
except Exception:
    print("nan nan")
PY
)
  index_mb=$(awk -v b="$index_bytes" 'BEGIN {printf "%.1f", b / 1e6}')
  printf '  %-44s%10s%10s\n' "command" "s" "peak MB"
  printf '  %-44s%10.3f%10.1f\n' "pelmora-scan index scan (new index)" "$t_index_scan" "$m_index_scan" \
    "pelmora-scan scan" "$t_scan_idx" "$(ifield scan 3)" \
    "pelmora-scan index summary" "$t_summary" "$m_summary" \
    "python3 json.load (one run)" "$t_json" "$m_json" \
    "pelmora-scan index scan --reuse, no change" "$t_reuse" "$(ifield reuse 3)"
  echo "  index file: $index_mb MB; bench/index_bench (100,000 records): save_index $t_save s, load_index $t_load s"
else
  echo "== 8. the style index: skipped (INDEX_FILES=0)"
fi

# ---- 9. The scale row ----
echo
echo "== 9. scale row: $scale_sizes styles of about ${scale_kb} KB each (time and peak per style)"
# The peak of the window holding the results of the collection $1.
scale_window() {
  [ -x "$window" ] || return 0
  window_scale_peak=$(QT_QPA_PLATFORM=offscreen time_and_peak "$window" "$work/shots" en "scan=$1" | awk '{print $2}')
  echo "  the window holding the results of $1: $window_scale_peak MB"
}
: >"$work/scale"
scale_largest=""
for n in $scale_sizes; do
  sdir="$cache/styles-$n-${scale_kb}kb-seed$seed"
  if [ ! -f "$sdir.done" ]; then
    # About 8 KB of disk per small file (content, inode, blocks), twice over for room.
    need_kb=$((n * 16 + 1048576))
    free_kb=$(df -Pk "$cache" | awk 'NR == 2 {print $4}')
    if [ "$free_kb" -lt "$need_kb" ]; then
      echo "  $n: skipped (needs about $((need_kb / 1024)) MB free in $cache, $((free_kb / 1024)) MB are)"
      echo "$n skipped" >>"$work/scale"
      continue
    fi
  fi
  sdir=$(collection "$n" "$scale_kb")
  find "$sdir" -type f -print0 | xargs -0 cat >/dev/null
  read -r ts ms < <(time_and_peak "$scan" scan "$sdir")
  rm -f "$work/scale-index.json"
  read -r ti mi < <(time_and_peak "$scan" index scan "$sdir" --index "$work/scale-index.json")
  read -r tm mm < <(time_and_peak "$scan" index summary --index "$work/scale-index.json")
  rm -f "$work/scale-index.json"
  echo "$n ok $ts $ms $ti $mi $tm $mm" >>"$work/scale"
  printf '  %8d styles: scan %.2f s %.0f MB, index scan %.2f s %.0f MB, index summary %.2f s %.0f MB\n' \
    "$n" "$ts" "$ms" "$ti" "$mi" "$tm" "$mm"
  scale_largest=$sdir
  if [ "$scale_clean" = 1 ]; then
    # The window is measured on the largest collection before it goes.
    [ "$n" = "${scale_sizes##* }" ] && scale_window "$sdir"
    rm -rf "$sdir" "$sdir.done"
  fi
done
PELMORA_RESULTS_RECORDS=$scale_results "$results_bench" --benchmark_format=json \
  >"$work/results.json" 2>/dev/null || true
read -r refresh_worst refresh_name < <("$python" - "$work/results.json" <<'PY'
import json, sys
try:
    rows = [r for r in json.load(open(sys.argv[1]))["benchmarks"] if r.get("run_type") == "iteration"]
    worst = max(rows, key=lambda r: r["real_time"])
    print(f'{worst["real_time"]:.1f} {worst["name"]}')
except Exception:
    print("nan none")
PY
)
echo "  results bench with $scale_results records: slowest refresh $refresh_worst ms ($refresh_name)"
[ -z "${window_scale_peak:-}" ] && [ -n "$scale_largest" ] && scale_window "$scale_largest"

# ---- Targets ----
echo
echo "== targets ($(uptime))"
awk -v s="$tail_share" 'BEGIN {exit !(s <= 5)}' && ok=1 || ok=0
verdict "$(met_or_missed $ok)" "serial tail at most 5 % of the all-core scan: $tail_share % ($tail_seconds s of $total_seconds s, median of $pairs); $(gap at_most "$tail_share" 5)"
awk -v r="$ratio_median" -v n="$need" 'BEGIN {exit !(r >= n)}' && ok=1 || ok=0
verdict "$(met_or_missed $ok)" "all cores at least $need x as fast as --jobs 1 ($cores cores): $ratio_median x (median of $pairs paired runs; $all_median s vs $one_median s); $(gap at_least "$ratio_median" "$need")"
hot_verdicts
grep '^VERDICT' "$work/parse" | while read -r _ ok text; do verdict "$(met_or_missed "$ok")" "$text"; done
awk -v h="$heap_per_record" 'BEGIN {exit !(h <= 2048)}' && ok=1 || ok=0
verdict "$(met_or_missed $ok)" "heap at most 2 KB per record: $heap_per_record bytes (median of $pairs scans of $count files); $(gap at_most "$heap_per_record" 2048)"
if [ "$memory_files" -gt 0 ]; then
  if [ -n "${scan_peak:-}" ]; then
    [ "$scan_peak" -lt 400 ] && ok=1 || ok=0
    verdict "$(met_or_missed $ok)" "peak memory of pelmora-scan scan on $memory_files files under 400 MB: $scan_peak MB; $(gap at_most "$scan_peak" 400)"
  else
    verdict MISSED "peak memory of pelmora-scan scan: /usr/bin/time gave no figure"
  fi
  if [ ! -x "$window" ]; then
    verdict n/a "peak memory of the window: $window is not built"
  elif [ -n "${window_peak:-}" ]; then
    [ "$window_peak" -lt 400 ] && ok=1 || ok=0
    verdict "$(met_or_missed $ok)" "peak memory of the window holding $memory_files results under 400 MB: $window_peak MB; $(gap at_most "$window_peak" 400)"
  else
    verdict MISSED "peak memory of the window: /usr/bin/time gave no figure"
  fi
else
  verdict n/a "peak memory: MEMORY_FILES=0"
fi
if [ "$cold" = 0 ]; then
  verdict n/a "cold cache: COLD=0"
else
  awk -v s="$cold_scan" -v c="$cold_cat" 'BEGIN {exit !(s <= c)}' && ok=1 || ok=0
  verdict "$(met_or_missed $ok)" "cold cache ($cold): scan no slower than cat: $cold_scan s vs $cold_cat s (jdupes -r $cold_jdupes s); $(gap at_most "$cold_scan" "$cold_cat")"
fi
if [ -n "$throttle_reason" ]; then
  verdict n/a "throttled device: $throttle_reason"
else
  awk -v s="$t_scan" -v c="$t_cat" 'BEGIN {exit !(s <= 1.1 * c)}' && ok=1 || ok=0
  verdict "$(met_or_missed $ok)" "throttled to $throttle_mbps MB/s: scan within 10 % of cat: $t_scan s vs $t_cat s (jdupes -r $t_jdupes s); $(gap at_most "$t_scan" "$(awk -v c="$t_cat" 'BEGIN {print 1.1 * c}')")"
fi
# A verdict on "at_most|at_least MEASURED LIMIT", with TEXT before the gap;
# n/a where the measurement is missing.
check() {
  local kind=$1 m=$2 t=$3 text=$4 ok
  if [ -z "$m" ] || [ "$m" = nan ] || [ -z "$t" ] || [ "$t" = nan ]; then
    verdict n/a "$text: not measured"
    return
  fi
  if [ "$kind" = at_most ]; then
    awk -v m="$m" -v t="$t" 'BEGIN {exit !(m <= t)}' && ok=1 || ok=0
  else
    awk -v m="$m" -v t="$t" 'BEGIN {exit !(m >= t)}' && ok=1 || ok=0
  fi
  verdict "$(met_or_missed $ok)" "$text; $(gap "$kind" "$m" "$t")"
}
calc() { awk "BEGIN {printf \"%.4g\", $1}"; }
if [ "$index_files" -gt 0 ]; then
  limit=$(calc "1.5 * ($t_scan_idx + $t_save)")
  check at_most "$t_index_scan" "$limit" "index scan of $index_files styles at most 1.5 x (scan + save_index): $t_index_scan s vs $limit s (scan $t_scan_idx s, save $t_save s)"
  check at_most "$t_summary" 1 "index summary of the $index_mb MB index at most 1 s: $t_summary s"
  limit=$(calc "1.5 * $index_mb")
  check at_most "$m_summary" "$limit" "index summary peak at most 1.5 x the file's size: $m_summary MB vs $limit MB"
  speedup=$(calc "$t_json / $t_summary")
  check at_least "$speedup" 10 "index summary at least 10 x as fast as Python's json.load: $speedup x ($t_summary s vs $t_json s; json.load's peak $m_json MB)"
  check at_most "$t_save" "$t_load" "save_index no slower than load_index (bench/index_bench, 100,000 records): $t_save s vs $t_load s"
  limit=$(calc "2 * $t_summary")
  check at_most "$t_reuse" "$limit" "index scan --reuse with no change at most 2 x index summary: $t_reuse s vs $limit s"
else
  verdict n/a "the style index: INDEX_FILES=0"
fi
base_line=$(awk '$1 == 10000 && $2 == "ok"' "$work/scale")
if [ -z "$base_line" ]; then
  verdict n/a "scale row: the 10,000-style figure is missing"
else
  read -r _ _ b_ts b_ms b_ti b_mi b_tm b_mm <<<"$base_line"
  while read -r n state ts ms ti mi tm mm; do
    [ "$n" = 10000 ] && continue
    if [ "$state" != ok ]; then
      verdict n/a "scale row, $n styles: skipped (disk space)"
      continue
    fi
    for row in "scan $ts $b_ts time" "scan $ms $b_ms peak" "index_scan $ti $b_ti time" \
      "index_scan $mi $b_mi peak" "index_summary $tm $b_tm time" "index_summary $mm $b_mm peak"; do
      read -r what value base kind <<<"$row"
      per=$(calc "$value / $n * 1e6"); per_base=$(calc "$base / 10000 * 1e6"); limit=$(calc "1.5 * $per_base")
      unit=$([ "$kind" = time ] && echo "us" || echo "MB per million")
      check at_most "$per" "$limit" "scale row, ${what/_/ } $kind per style at $n styles within 1.5 x the 10,000 figure: $per vs $per_base $unit"
    done
  done <"$work/scale"
fi
check at_most "$refresh_worst" 100 "every refresh of the results bench with $scale_results records under 100 ms: slowest $refresh_worst ms ($refresh_name)"
if [ -n "${window_scale_peak:-}" ]; then
  check at_most "$window_scale_peak" 2560 "the window holding the results of the largest scale collection under 2.5 GB: $window_scale_peak MB"
else
  verdict n/a "the window holding the largest scale collection: not measured (window-screenshot not built, or no scale collection kept)"
fi
