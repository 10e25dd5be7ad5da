#!/usr/bin/env bash
# fill_e2e.sh CASE DESKCLOCK SCREEN_CHECK X_PROBE - --fill read back from a
# real X server and held against --snapshot pictures of the same moments:
# the picture's size and place, each pixel no seam falls inside exactly its
# snapshot colour, and a mix only where a seam falls (screen_check filled).
#   screen_1366x768, screen_1600x900, screen_1920x1200
#                  full screen on Xvfb of that size
#   window         a window, then made 1000 x 700 and 777 x 640: it fills
#                  whatever size it is given
#   given_window   a window another program made (--window-id), resized
#   root_monitors  --root on two monitors (Debian's Xorg with the dummy
#                  driver, as root): one picture filled in each
#   wayland        full screen on a 1366 x 768 output of weston (the clock's
#                  own Wayland host, no X server to fall back on)
# Exit 0: passed, 1: failed, 77: skipped (a tool is missing).
set -u
name=$1 clock=$2 check=$3 probe=$4

here=$(dirname "$0")
# shellcheck source=tests/e2e/x_common.sh
. "$here/x_common.sh"
# shellcheck source=tests/e2e/weston_common.sh
. "$here/weston_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ] || [ ! -x "$probe" ]; then
  echo "FAIL: $clock, $check or $probe is missing"
  exit 1
fi
for tool in xwd convert; do need "$tool"; done

# Until the window (xwd's -root, or -id ID) of WIDTH x HEIGHT shows one of
# the snapshots filled into each AREA (the whole of it when none is given),
# for up to 10 s; prints where screen_check found each picture.
expect_filled() {  # WIDTH HEIGHT XWD_ARG [ID] [AREA...]
  local width=$1 height=$2
  fill_xwd=("$3")
  shift 3
  [ "${fill_xwd[0]}" = -id ] && { fill_xwd+=("$1"); shift; }
  expect_shown "the ${width} x ${height}" 10000 filled_shot filled "$width" "$height" "$@"
  grep -v '^pixel' "$work/says"
  echo "${width} x ${height} shows the snapshot of $matched s after $at, filled"
}
# shellcheck disable=SC2317  # called by expect_shown
filled_shot() { shoot_crop "" "${fill_xwd[@]}"; }

case "$name" in
  screen_*)
    size=${name#screen_}
    start_x "${size}x24"
    snapshots_from "$at"
    start_clock --fill --at "$at"
    expect_filled "${size%x*}" "${size#*x}" -root
    end_clock
    ;;

  window)
    start_x
    snapshots_from "$at"
    start_clock --window --fill --at "$at"
    id=$(clock_window) || fail "no clock window"
    for size in 1000x700 777x640; do
      xdotool windowsize --sync "$id" "${size%x*}" "${size#*x}" || fail "the window could not be made $size"
      expect_filled "${size%x*}" "${size#*x}" -id "$id"
    done
    end_clock
    ;;

  given_window)
    start_x
    snapshots_from "$at"
    make_window 10 20 900 700
    start_clock --window-id "$window" --fill --at "$at"
    expect_filled 900 700 -id "$window"
    "$probe" resize "$window" 1100 830 || fail "the window could not be resized"
    expect_filled 1100 830 -id "$window"
    ;;

  root_monitors)
    need_xorg
    start_xorg
    snapshots_from "$at"
    start_clock --root --fill --at "$at"
    # 1024 x 768 filled 1.6 times; 1280 x 1024 holds 1280 x 960, scale 2.
    expect_filled 2304 1024 -root 0,0,1024,768 1024,0,1280,1024
    ;;

  wayland)
    start_weston 1366 768
    snapshots_from "$at"
    clock_env=(-u DISPLAY)
    start_clock --fill --at "$at"
    expect_shown "the 1366 x 768 output" 10000 shoot_wayland filled 1366 768
    grep -v '^pixel' "$work/says"
    echo "the output shows the snapshot of $matched s after $at, filled"
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
