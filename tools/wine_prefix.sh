# shellcheck shell=bash
# The wine prefix that the Windows programs run in, for the scripts that
# source this file: `use_wine_prefix FOLDER` makes the prefix on first use
# (64-bit, no Mono or Gecko, the machine's DejaVu Sans in C:\windows\Fonts
# and standing in for Windows' interface fonts) and exports
# WINEPREFIX for the programs started after it; `start_wineserver` keeps one
# wineserver up (until `wineserver --kill`, which the caller's exit runs).

use_wine_prefix() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installer prompts: no program here needs either.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/pelmora-fonts" ]; then
    return 0
  fi
  echo "Preparing the wine prefix $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  wineserver --wait
  # Wine's own fonts lack the em dash and bold faces: the window's texts
  # need real ones.
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    "$WINEPREFIX/drive_c/windows/Fonts/"
  # Windows' interface fonts, which wine lacks, are DejaVu Sans here: the
  # window asks for Segoe UI, and takes the system's message font without it.
  for font in 'Segoe UI' 'Tahoma' 'MS Shell Dlg' 'MS Shell Dlg 2'; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v "$font" /d 'DejaVu Sans' /f >/dev/null 2>&1
  done
  wineserver --wait
  touch "$WINEPREFIX/pelmora-fonts"
}

start_wineserver() {
  wineserver --persistent
  # Wine's own services start with the first program and inherit its output:
  # start them here, on /dev/null, or a caller reading the output waits for
  # them to close it.
  wine cmd /c exit </dev/null >/dev/null 2>&1
}
