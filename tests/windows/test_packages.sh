#!/usr/bin/env bash
# Tests the window's Windows release under wine, as a player would use it:
#
#   test_packages.sh BUILD-WINDOWS
#
# - the zip, unpacked into an empty folder: what it holds, pelmora-scan.exe
#   --version and a scan from there, and the window started there and still
#   up after some seconds, with no DLL but Windows' own from elsewhere;
# - the installer, in a new wine prefix: an older version installed silently,
#   then this one over it (one entry in the list of installed apps, with its
#   version, icon and uninstaller; a Start-menu entry; PATH unchanged), the
#   installed pelmora-scan.exe --version and window run, then the silent
#   uninstall, after which no file, shortcut or entry remains.
# Each check prints one line "ok" or "FAILED"; the last line counts them.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/wine_prefix.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=pelmora-style-scanner-$version-windows-x64
zip=$build/$name.zip
setup=$build/pelmora-style-scanner-$version-setup.exe
work=$(mktemp -d)
passed=0
failed=0
cleanup() {
  wineserver --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok      $what"
    passed=$((passed + 1))
  else
    echo "FAILED  $what"
    failed=$((failed + 1))
  fi
}

# The window, started by wine from its folder with the platform plugin it
# carries (qwindows; on wine's driver without a display), is still running
# after some seconds: it found every DLL and plugin it needs and entered its
# event loop. Then it is ended.
window_runs() {
  env -u DISPLAY -u WINEQT_QPA_PLATFORM -u WINEQT_PLUGIN_PATH WINEPATH="" wine "$1" >"$work/window.log" 2>&1 &
  local pid=$!
  local alive=1
  for _ in $(seq 8); do
    sleep 1
    if ! kill -0 "$pid" 2>/dev/null; then
      alive=0
      break
    fi
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ "$alive" -eq 1 ] || sed 's/^/    /' "$work/window.log"
  [ "$alive" -eq 1 ]
}

version_is_printed() {
  local output
  output=$(WINEPATH="" wine "$1" --version 2>&1 | tr -d '\r')
  [[ "$output" == "pelmora-scan v$version "* ]] || {
    echo "    $output"
    return 1
  }
}

# --- the zip -----------------------------------------------------------------
use_wine_prefix "$build/wine"
start_wineserver
unzip -q "$zip" -d "$work/zip"
folder=$work/zip/$name
for file in pelmora-style-scanner.exe pelmora-scan.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll \
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll app/pelmora_style_scanner.ico \
  README.txt LICENSE.txt licences/README.txt licences/Qt-LGPL-3.0.txt licences/Qt-source.txt \
  licences/zlib.txt licences/libpng.txt licences/FreeType.txt licences/HarfBuzz.txt \
  licences/PCRE2.txt licences/mingw-w64-runtime.txt licences/GCC-runtime.txt; do
  check "zip holds $file" test -s "$folder/$file"
done
check "zip: pelmora-scan.exe --version" version_is_printed "$folder/pelmora-scan.exe"
mkdir -p "$work/Styles/Ärger"
printf 'MThd' >"$work/Styles/Ärger/kapot.sty"
scan_finds_the_damaged_file() {
  local output
  output=$(WINEPATH="" wine "$folder/pelmora-scan.exe" scan "Z:$work/Styles" --language en 2>&1 |
    tr -d '\r')
  grep -qx 'Found: 1' <<<"$output" && grep -qx 'Damaged/unusable: 1' <<<"$output" || {
    echo "$output" | sed 's/^/    /'
    return 1
  }
}
check "zip: pelmora-scan.exe scans a folder" scan_finds_the_damaged_file
check "zip: the window starts from the unpacked folder" window_runs "$folder/pelmora-style-scanner.exe"
wineserver --kill

# --- the installer -----------------------------------------------------------
use_wine_prefix "$work/prefix"
start_wineserver
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PelmoraStyleScanner'
installed="$WINEPREFIX/drive_c/Program Files/Pelmora Style Scanner"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelmora Style Scanner.lnk"
registry_value() {
  wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    tr -d '\r' | grep -ci 'pelmora'
}
path_value() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH \
    2>/dev/null | tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]* *//p'
}
run_silently() {
  wine "$@" >/dev/null 2>&1
}
# The uninstaller hands its work to a copy of itself in the temporary folder
# and returns: it is done when the install folder is gone.
uninstall_silently() {
  run_silently "$installed/uninstall.exe" /S || return 1
  for _ in $(seq 120); do
    [ -e "$installed" ] || break
    sleep 0.5
  done
  sleep 1  # its last steps after the folder: the shortcut and the entry
}

# The older version: the same release under an earlier version number.
older=0.0.9
makensis -V1 -X"SetCompressor /FINAL zlib" -DVERSION=$older -DSOURCE="$folder" \
  -DICON="$folder/app/pelmora_style_scanner.ico" \
  -DUNINSTALL_LIST="$build/packaging/$name-uninstall.nsh" -DOUTFILE="$work/older-setup.exe" \
  "$here/../../packaging/windows/installer.nsi" >/dev/null
path_before=$(path_value)
check "older version installs silently" run_silently "$work/older-setup.exe" /S
check "older version's entry" test "$(registry_value DisplayVersion)" = "$older"
check "this version installs silently over it" run_silently "$setup" /S
check "one entry in the installed apps" test "$(entries)" = 1
check "entry: version $version" test "$(registry_value DisplayVersion)" = "$version"
check "entry: name" test "$(registry_value DisplayName)" = "Pelmora Style Scanner"
check "entry: icon" test "$(registry_value DisplayIcon)" = \
  'C:\Program Files\Pelmora Style Scanner\pelmora-style-scanner.exe,0'
check "entry: silent uninstaller" test "$(registry_value QuietUninstallString)" = \
  '"C:\Program Files\Pelmora Style Scanner\uninstall.exe" /S'
check "installed: the window, pelmora-scan and the uninstaller" \
  test -f "$installed/pelmora-style-scanner.exe" -a -f "$installed/pelmora-scan.exe" \
  -a -f "$installed/uninstall.exe"
check "installed: the same files as the zip" \
  diff -r -q -x uninstall.exe "$folder" "$installed"
check "Start-menu entry" test -f "$shortcut"
check "PATH unchanged" test "$(path_value)" = "$path_before"
check "installed: pelmora-scan.exe --version" version_is_printed "$installed/pelmora-scan.exe"
check "installed: the window starts" window_runs "$installed/pelmora-style-scanner.exe"
check "uninstalls silently" uninstall_silently
check "no file remains" test ! -e "$installed"
check "no Start-menu entry remains" test ! -e "$shortcut"
check "no entry remains" test "$(entries)" = 0

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
