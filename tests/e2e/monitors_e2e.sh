#!/usr/bin/env bash
# monitors_e2e.sh CASE DESKCLOCK SCREEN_CHECK X_PROBE - the clock on a real X
# server with two monitors: Debian's Xorg with the dummy video driver, its
# outputs DUMMY0 (1024 x 768, the primary, at the left) and DUMMY1
# (1280 x 1024, at its right) switched on with xrandr.
#   list     --list-displays names both, the primary first, with size and place
#   first    by default, and with --display 0, the clock fills the left monitor
#            at scale 1 and leaves the right one untouched
#   second   --display 1 fills the right monitor at scale 2, the left untouched
#   window   --window --display 1 opens the window inside the right monitor
#   no_such  --display 2, -1 or x: bad usage, exit 2, nothing opened
#   screen_changes  under openbox, the full-screen clock follows the screen:
#            its monitor at 800 x 600 and at 1920 x 1080, a monitor switched
#            on to its left, its monitor switched off (to the primary)
# Exit 0: passed, 1: failed, 77: skipped (not root, no Xorg, dummy driver,
# xrandr, xdotool, xwd, convert, or for screen_changes openbox or xwininfo).
set -u
name=$1 clock=$2 check=$3 probe=$4

. "$(dirname "$0")/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ] || [ ! -x "$probe" ]; then
  echo "FAIL: $clock, $check or $probe is missing"
  exit 1
fi
for tool in xdotool xwd convert; do need "$tool"; done
need_xorg

left="0 0 1024 768" right="1024 0 1280 1024"

# The clock on one monitor: that one shows it, the other stays as it was.
expect_on() {  # SHOWN_PART UNTOUCHED_PART ARGS...
  local shown=$1 untouched=$2
  shift 2
  # shellcheck disable=SC2086
  "$probe" snap $untouched "$work/before" || fail "no screenshot"
  start_clock --at "$at" "$@"
  # shellcheck disable=SC2086
  expect_fitted $shown
  # shellcheck disable=SC2086
  differ=$("$probe" diff $untouched "$work/before")
  [ "$differ" = 0 ] || fail "$* changed $differ pixels of the other monitor"
  end_clock
}

case "$name" in
  list)
    start_xorg
    "$clock" --list-displays >"$work/out" 2>"$work/err" || fail "--list-displays: exit code $?"
    [ -s "$work/err" ] && fail "--list-displays printed on stderr: $(cat "$work/err")"
    expected=$'0: 1024x768+0+0 DUMMY0\n1: 1280x1024+1024+0 DUMMY1'
    [ "$(cat "$work/out")" = "$expected" ] || fail "--list-displays printed: $(cat "$work/out")"
    ;;

  first)
    start_xorg
    snapshots_from "$at"
    expect_on "$left" "$right"
    expect_on "$left" "$right" --display 0
    ;;

  second)
    start_xorg
    snapshots_from "$at"
    expect_on "$right" "$left" --display 1
    ;;

  window)
    start_xorg
    start_clock --window --display 1
    "$probe" wait-drawn 8000 >"$work/id" || fail "the window never showed"
    eval "$(xdotool getwindowgeometry --shell "$(cat "$work/id")")"
    # shellcheck disable=SC2153  # X, Y, WIDTH and HEIGHT come from xdotool
    if [ "$X" -lt 1024 ] || [ $((X + WIDTH)) -gt 2304 ] || [ "$Y" -lt 0 ] || [ $((Y + HEIGHT)) -gt 1024 ]; then
      fail "the window lies at ${WIDTH}x${HEIGHT}+${X}+${Y}, not inside the right monitor"
    fi
    end_clock
    ;;

  no_such)
    start_xorg
    for n in 2 -1 x 1.5; do
      "$clock" --display "$n" >"$work/out" 2>"$work/err"
      rc=$?
      [ "$rc" = 2 ] || fail "--display $n: exit code $rc, expected 2"
      if [ "$(wc -l <"$work/err")" != 1 ] || ! grep -q -- "--display" "$work/err"; then
        fail "--display $n said: $(cat "$work/err")"
      fi
    done
    xdotool search --class deskclock >/dev/null 2>&1 && fail "a window was opened"
    ;;

  screen_changes)
    need openbox
    need xwininfo
    start_xorg
    xrandr --output DUMMY1 --off || fail "xrandr could not switch DUMMY1 off"
    if ! xrandr --newmode 1920x1080_60 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync ||
      ! xrandr --addmode DUMMY0 1920x1080_60; then
      fail "no 1920 x 1080 mode"
    fi
    start_openbox
    snapshots_from "$at"
    start_clock --at "$at"
    expect_fitted 0 0 1024 768
    id=$(clock_window) || fail "no clock window"
    # Each row: what xrandr changes, then where the clock's monitor lies.
    while IFS='|' read -r change bounds; do
      read -r -a words <<<"$change"
      xrandr "${words[@]}" || fail "xrandr $change"
      IFS='x+' read -r w h mx my <<<"$bounds"
      expect_fitted "$mx" "$my" "$w" "$h"
      got=$(xwininfo -id "$id" | sed -n 's/.*Absolute upper-left X: *//p; s/.*Absolute upper-left Y: *//p;
        s/^ *Width: *//p; s/^ *Height: *//p' | tr '\n' ' ')
      [ "$got" = "$mx $my $w $h " ] || fail "after xrandr $change the window lies at $got, not $bounds"
    done <<'ROWS'
--output DUMMY0 --mode 800x600|800x600+0+0
--output DUMMY0 --mode 1920x1080_60|1920x1080+0+0
--output DUMMY1 --mode 1280x1024_60 --left-of DUMMY0|1920x1080+1280+0
--output DUMMY0 --off|1280x1024+0+0
ROWS
    end_clock
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
