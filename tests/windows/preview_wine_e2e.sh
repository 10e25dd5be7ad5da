#!/usr/bin/env bash
# preview_wine_e2e.sh PREVIEW_PROBE.exe DESKCLOCK.scr - /p HWND under Wine
# in an X server of its own: preview_probe makes the preview pane, starts
# the saver in it and checks the window tree, the child's own painting
# (through PrintWindow: Wine shows no other process's child pixels on the
# screen) and the saver's end once the pane is destroyed.
# Exit 0: passed, 1: failed, 77: skipped (no Wine, Xvfb or shared prefix).
set -u
probe_exe=$1 saver=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/x_common.sh
. "$here/../e2e/x_common.sh"
need wine
shared_prefix=${WINEPREFIX:-$(cd "$here/../.." && pwd)/build-windows/wine}
[ -d "$shared_prefix/drive_c" ] || { echo "skipped: no Wine prefix at $shared_prefix (the wine fixture makes it)"; exit 77; }
start_x 1024x768x24
mkdir -p "$work/prefix"
cp -al "$shared_prefix/drive_c" "$work/prefix/drive_c"
cp -a "$shared_prefix/dosdevices" "$shared_prefix"/*.reg "$shared_prefix/.update-timestamp" "$work/prefix/"
export WINEPREFIX=$work/prefix
wineserver -p </dev/null >"$work/wineserver.log" 2>&1
trap 'wineserver -k >>"$work/wineserver.log" 2>&1; cleanup' EXIT
"$here/wine-run" "$probe_exe" "$saver" >"$work/probe.out" 2>"$work/probe.err"
status=$?
cat "$work/probe.out"
[ "$status" -eq 0 ] || fail "preview_probe: exit code $status"
