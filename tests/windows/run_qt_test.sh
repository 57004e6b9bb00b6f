#!/usr/bin/env bash
# Runs one Qt Test program of the Windows build under wine and shows its log.
#
#   run_qt_test.sh PROGRAM.exe [QT-TEST-ARGUMENTS...]
#
# Qt Test under wine writes nothing to standard output: the log goes to a file,
# shown when the program ends (in UTF-8: Qt Test writes it in the ANSI code
# page, Windows-1252 under wine here), and the program's exit status is this
# script's.
# The environment (WINEPATH for the DLLs, WINEQT_* for the program's QT_*
# variables, which wine does not pass on under their own names) comes from
# ctest.
set -u
program=$1
shift
log=$(mktemp --suffix=.txt)
trap 'rm -f "$log"' EXIT
wine "$program" -o "Z:$log,txt" "$@"
status=$?
iconv -f WINDOWS-1252 -t UTF-8 "$log" 2>/dev/null || cat "$log"
exit "$status"
