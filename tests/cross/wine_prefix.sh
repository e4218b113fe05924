#!/usr/bin/env bash
# Makes the test run's wine prefix afresh (some ten seconds), for the tests of the window and the installer after
# it: the dialog faces linked to the installed CJK font (fontlink.reg, UTF-16 as the registry editor takes it).
#
#   wine_prefix.sh PREFIX WORK
PREFIX=$1
WORK=$2
source "$(dirname "$0")/wine_desktop.sh"

"$WINESERVER" -k 2>/dev/null || true
rm -rf "$PREFIX"
mkdir -p "$(dirname "$PREFIX")"
DISPLAY= timeout 300 "$WINE64" wineboot -i >/dev/null 2>&1 || fail "wine could not make its prefix"
DISPLAY= timeout "$STEP_LIMIT" "$WINE64" regedit /S "$(windows_path "$(dirname "$0")/fontlink.reg")" ||
    fail "the registry editor did not take fontlink.reg"
wait_wine
grep -q 'WenQuanYi' "$PREFIX/system.reg" || fail "the font links are not in the prefix's registry"
