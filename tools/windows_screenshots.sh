#!/usr/bin/env bash
# Renders the window as a Windows player sees it, on a 1366 x 768 laptop
# screen at 100 %, 125 % and 150 % scaling, after a scan of the demo
# collection on a USB stick (drive E:): the Windows build under wine, with Qt's
# windows platform, in a wine desktop of that size on a virtual X screen.
#
#   tools/windows_screenshots.sh BUILD-WINDOWS
#
# Writes BUILD-WINDOWS/screenshots/window_windows_en_scan_1366x768_PERCENT.png
# (the whole screen, the window maximised as the program opens it). Run by
# tools/build_windows.sh --screenshots.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_prefix.sh"

out=$build/screenshots
work=$(mktemp -d)
mkdir -p "$out"
use_wine_prefix "$build/wine-screenshots"
WINEPATH=$(cat "$build/wine_dll_path")
export WINEPATH

# The demo collection on "the USB stick": drive E: of the prefix.
wine "$build/bin/make-demo-collection.exe" "Z:$work/stick/Styles" >/dev/null
rm -f "$WINEPREFIX/dosdevices/e:"
ln -s "$work/stick" "$WINEPREFIX/dosdevices/e:"

# A virtual X screen of the laptop's size, on the first free display.
Xvfb -displayfd 9 -screen 0 1366x768x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
xvfb=$!
cleanup() {
  wineserver --kill 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

for dpi in 96 120 144; do
  percent=$((dpi * 100 / 96))
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  # Wine reads the scale when it starts: a new wineserver for each.
  wineserver --kill 2>/dev/null || true
  wineserver --wait
  WINEQT_QPA_PLATFORM=windows wine explorer /desktop=pelmora,1366x768 \
    "$build/bin/window-screenshot.exe" "Z:$work/shots" en 'size=screen,scan=E:\Styles' >/dev/null
  wineserver --wait
  file=$out/window_windows_en_scan_1366x768_$percent.png
  mv "$work/shots/window_en_scan_screen.png" "$file"
  echo "$file"
done
