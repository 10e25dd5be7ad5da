#!/usr/bin/env bash
# snapshot_wine_e2e.sh CASE DESKCLOCK.EXE NATIVE_DESKCLOCK - deskclock.exe's
# --snapshot under Wine against the Linux program's, picture for picture
# (pixels and palette: png_same.py), Wine's zone given by TZ.
#   moments  a table of moments and themes (--at: the fields alone)
#   zones    the clock's own moment in each zone: Wine's snapshot, taken
#            between two of Linux's, equals one of them
#   pipe     --snapshot - into a pipe gives the file's bytes exactly
# Exit 0: passed, 1: failed, 77: skipped (no Wine, or no Linux build).
set -u
name=$1 exe=$2 native=$3
here=$(cd "$(dirname "$0")" && pwd)
command -v wine >/dev/null || { echo "skipped: wine is not installed (scripts/install-deps --test)"; exit 77; }
[ -x "$native" ] || { echo "skipped: no Linux deskclock at $native (cmake --preset ci, built first)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
wine_clock() { "$here/wine-run" "$exe" "$@"; }
# Wine is given Windows paths: the work folder is on drive Z:, the root.
win() { echo "Z:${1//\//\\}"; }

case "$name" in
  moments)
    # Midnight and noon rewrite the date panel; the leap day and the year's
    # last second are the calendar's edges; each theme colours the sky.
    while read -r day time theme; do
      moment="$day $time"
      "$native" --snapshot "$work/linux.png" --at "$moment" --theme "$theme" || fail "Linux --snapshot $moment"
      wine_clock --snapshot "$(win "$work/wine.png")" --at "$moment" --theme "$theme" ||
        fail "--snapshot under Wine at $moment"
      "$here/png_same.py" "$work/linux.png" "$work/wine.png" || fail "$moment, $theme: the pictures differ"
      echo "$moment, $theme: the same picture"
    done <<'TABLE'
2025-03-05 03:14:00 red
2024-02-29 12:00:00 blue
1999-12-31 23:59:59 magenta
2038-01-19 03:14:08 grey
2025-06-21 00:00:30 red
TABLE
    ;;

  zones)
    for zone in Asia/Kathmandu America/St_Johns Europe/Berlin America/New_York; do
      for _ in 1 2 3; do
        TZ=$zone "$native" --snapshot "$work/before.png" || fail "Linux --snapshot in $zone"
        TZ=$zone wine_clock --snapshot "$(win "$work/wine.png")" || fail "--snapshot under Wine in $zone"
        TZ=$zone "$native" --snapshot "$work/after.png" || fail "Linux --snapshot in $zone"
        # Both of Linux's the same: no second boundary to fall between.
        "$here/png_same.py" "$work/before.png" "$work/after.png" >/dev/null && break
      done
      if ! "$here/png_same.py" "$work/before.png" "$work/wine.png" >"$work/why" &&
        ! "$here/png_same.py" "$work/after.png" "$work/wine.png" >>"$work/why"; then
        fail "$zone: Wine's picture is neither of Linux's: $(cat "$work/why")"
      fi
      echo "$zone: the same picture as Linux's"
    done
    ;;

  pipe)
    at="2025-06-21 10:08:20"
    wine_clock --snapshot "$(win "$work/file.png")" --at "$at" || fail "--snapshot FILE"
    wine_clock --snapshot - --at "$at" | cat >"$work/piped.png" || fail "--snapshot - into a pipe"
    cmp "$work/file.png" "$work/piped.png" || fail "the pipe's bytes differ from the file's"
    echo "--snapshot - into a pipe: the file's $(stat -c %s "$work/file.png") bytes exactly"
    ;;

  *)
    echo "unknown case $name"
    exit 2
    ;;
esac
