#!/usr/bin/env bash
# One generated collection without links, scanned by the Linux build and by
# the Windows build under wine: the JSON and CSV reports, the clean-library
# manifest and the style index must be the same, once the paths (the root as
# each system names it, "\" for "/"), the time stamps and the line ends (CR LF
# on Windows) are set aside.
#
#   same_outputs_as_linux.sh LINUX_BUILD_DIR WINDOWS_PELMORA_SCAN_EXE
set -euo pipefail
linux_build=$1
windows_exe=$2
linux="$linux_build/cli/pelmora-scan"
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora_same_outputs_XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

"$linux_build/tools/generate-collection" "$work/collection" --files 300 --seed 12 --no-links >/dev/null
mkdir -p "$work/linux/library" "$work/windows/library"

# The Windows names of the same folders: wine shows the Unix root as Z:.
windows_name() { printf 'Z:%s' "$1" | tr / '\\'; }
collection_windows=$(windows_name "$work/collection")

"$linux" scan "$work/collection" --json "$work/linux/report.json" --csv "$work/linux/report.csv" \
  >/dev/null
"$linux" clean "$work/collection" "$work/linux/library" >/dev/null || true
"$linux" index scan "$work/collection" --index "$work/linux/index.json" >/dev/null

wine "$windows_exe" scan "$collection_windows" --json "$(windows_name "$work/windows/report.json")" \
  --csv "$(windows_name "$work/windows/report.csv")" >/dev/null
wine "$windows_exe" clean "$collection_windows" "$(windows_name "$work/windows/library")" \
  >/dev/null || true
wine "$windows_exe" index scan "$collection_windows" \
  --index "$(windows_name "$work/windows/index.json")" >/dev/null

cat "$work"/linux/library/*/Pelmora_Clean_Library_Manifest.json >"$work/linux/manifest.json"
cat "$work"/windows/library/*/Pelmora_Clean_Library_Manifest.json >"$work/windows/manifest.json"

# Windows texts as Linux writes them: LF line ends, the root and the
# libraries under the Linux names, "/" between path parts (a JSON text doubles
# each "\"); the CSV rows end in CR LF on both. Then, on both, every time
# stamp as one word.
root_json=$(printf '%s' "$collection_windows" | sed 's/\\/\\\\\\\\/g')
library_json=$(windows_name "$work/windows/library" | sed 's/\\/\\\\\\\\/g')
library_csv=$(windows_name "$work/windows/library" | sed 's/\\/\\\\/g')
root_csv=$(printf '%s' "$collection_windows" | sed 's/\\/\\\\/g')
for name in report.json manifest.json index.json report.csv; do
  # The CSV writer ends its rows with CR LF everywhere.
  [ "$name" = report.csv ] || sed -i 's/\r$//' "$work/windows/$name"
  if [ "$name" = report.csv ]; then
    sed -i "s#$root_csv#$work/collection#g; s#$library_csv#$work/linux/library#g; s#\\\\#/#g" \
      "$work/windows/$name"
  else
    sed -i "s#$root_json#$work/collection#g; s#$library_json#$work/linux/library#g; s#\\\\\\\\#/#g" \
      "$work/windows/$name"
  fi
  for side in linux windows; do
    sed -E -i 's/[0-9]{8}_[0-9]{6}(_[0-9]+)?/STAMP/g;
      s/"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+\+00:00"/"TIME"/g;
      s/"mtime_ns": [0-9]+/"mtime_ns": 0/g' "$work/$side/$name"
  done
done

status=0
for name in report.json report.csv manifest.json index.json; do
  if ! diff -u "$work/linux/$name" "$work/windows/$name" >"$work/$name.diff"; then
    echo "$name differs between Linux and Windows:"
    head -40 "$work/$name.diff"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "Linux and Windows: same reports, manifest and index of $(grep -c '"path"' "$work/linux/report.json") styles"
exit "$status"
