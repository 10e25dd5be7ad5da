#!/usr/bin/env bash
# fit_e2e.sh CASE DESKCLOCK SCREEN_CHECK - the clock on screens and in
# windows smaller than its picture, read back from its own Xvfb and held
# against --snapshot pictures of the same moments as the painter fits them.
#   screen_320x240, screen_400x300  full screen: the whole picture, scaled
#                                   down; --scale 1 is refused there
#   small_window                    a window made 400 x 300 shows it too
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool, xwd or convert).
set -u
name=$1 clock=$2 check=$3

. "$(dirname "$0")/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ]; then echo "FAIL: $clock or $check is missing"; exit 1; fi
for tool in xwd convert; do need "$tool"; done

case "$name" in
  screen_320x240 | screen_400x300)
    size=${name#screen_}
    width=${size%x*} height=${size#*x}
    start_x "${size}x24"
    snapshots_from "$at"
    start_clock --at "$at"
    expect_fitted 0 0 "$width" "$height"
    end_clock
    "$clock" --scale 1 >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" = 2 ] || fail "--scale 1 on a ${size} screen: exit code $rc, expected 2"
    grep -q "smaller than 640 x 480" "$work/err" || fail "--scale 1 on a ${size} screen said: $(cat "$work/err")"
    ;;

  small_window)
    start_x
    snapshots_from "$at"
    start_clock --window --at "$at"
    id=$(clock_window) || fail "no clock window"
    xdotool windowsize --sync "$id" 400 300 || fail "the window could not be made 400 x 300"
    expect_fitted 0 0 400 300 -id "$id"
    end_clock
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
