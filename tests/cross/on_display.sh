#!/usr/bin/env bash
# Runs a Windows program under wine on a virtual display of its own (wine makes no window without one), in the test
# run's prefix; its exit status is the program's.
#
#   on_display.sh PREFIX WORK PROGRAM [ARGUMENT...]
PREFIX=$1
WORK=$2
shift 2
source "$(dirname "$0")/wine_desktop.sh"
mkdir -p "$WORK"
start_display 96
trap 'stop_display' EXIT
status=0
timeout 240 "$WINE64" "$@" || status=$?
exit "$status"
