#!/usr/bin/env bash
# window_manager_e2e.sh CASE DESKCLOCK X_PROBE SCREEN_CHECK - the clock's
# window on a desktop: Xvfb at 1920 x 1080 under openbox, with a panel
# where a case says (an xclock along the bottom edge, its strut set with
# xprop, as a panel sets it), and the keys a desktop keyboard has.
#   panel       --window takes the largest whole scale at which it fits the
#               work area frame and all; --fill the largest size
#   geometry    --geometry sizes and places it, refused where it cannot be
#   fullscreen  F11 and Alt+Enter switch the window to full screen and back;
#               full screen they end the clock as other keys do
#   keys        volume, media, brightness, power, sleep, Print Screen and
#               the modifiers leave the clock running; other keys end it
#   wayland_fullscreen  the same switch in the clock's own Wayland host, a
#               window under weston's desktop shell; full screen keeps the
#               screen awake (an idle inhibitor), the window does not
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool, openbox, xclock,
# xprop or xwininfo).
set -u
name=$1 clock=$2 probe=$3 check=${4:-}

here=$(dirname "$0")
# shellcheck source=tests/e2e/x_common.sh
. "$here/x_common.sh"
# shellcheck source=tests/e2e/weston_common.sh
. "$here/weston_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$probe" ]; then echo "FAIL: $clock or $probe is missing"; exit 1; fi
for tool in openbox xclock xprop xwininfo xmodmap; do need "$tool"; done

# A panel HEIGHT pixels tall along the bottom edge: openbox takes its strut
# out of the work area, as it does a desktop's panel's.
start_panel() {  # HEIGHT
  local id
  xclock -geometry "1920x$1+0+$((1080 - $1))" >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 200); do
    id=$(xdotool search --class xclock 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    sleep 0.025
  done
  [ -n "$id" ] || fail "no panel"
  xprop -id "$id" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL "0,0,0,$1,0,0,0,0,0,0,0,1919"
  xprop -id "$id" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0,0,0,$1"
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA | grep -q "= 0, 0, 1920, $((1080 - $1))," && return 0
    sleep 0.02
  done
  fail "the work area never left out the panel: $(xprop -root _NET_WORKAREA)"
}

desktop() {  # [PANEL_HEIGHT]
  start_x 1920x1080x24
  start_openbox
  [ "${1:-0}" -gt 0 ] && start_panel "$1"
  return 0
}

# The frame's extents around window ID: "left right top bottom".
frame_of() {  # ID
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

# The clock's window as "WxH+X+Y", the frame's outer corner as the place.
window_geometry() {  # ID
  local info x y w h fl ft
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  read -r fl _ ft _ <<<"$(frame_of "$1")"
  echo "${w}x${h}+$((x - fl))+$((y - ft))"
}

# Waits until the clock's window is WxH (and at +X+Y, when given).
expect_window() {  # ID WxH[+X+Y] WHAT
  local got=""
  for _ in $(seq 100); do
    got=$(window_geometry "$1")
    case "$2" in
      *+*) [ "$got" = "$2" ] && return 0 ;;
      *) [ "${got%%+*}" = "$2" ] && return 0 ;;
    esac
    sleep 0.05
  done
  fail "$3: the window is $got (frame $(frame_of "$1")), expected $2"
}

# Launches the clock; it must still run after MS milliseconds.
expect_running() {  # MS WHAT
  sleep "$(($1 / 1000)).$(printf %03d $(($1 % 1000)))"
  [ -s "$work/rc" ] && fail "$2 ended the clock with $(cat "$work/rc")"
  return 0
}

drawn() { "$probe" wait-drawn 8000 >/dev/null || fail "the picture never showed"; }

# Until weston's output shows one of the snapshots at whole SCALE somewhere,
# for up to 10 s; $work/says holds the picture's corner.
expect_scale() {  # SCALE WHAT
  await_shown 10000 "$(now_ms)" shoot_wayland found 1280 1024 "$1" ||
    fail "$2: the picture never showed at scale $1 ($(cat "$work/why"))"
  echo "$2: the picture at scale $1, its corner at $(cat "$work/says")"
}

case "$name" in
  panel)
    # A 20-pixel panel leaves 1060 rows: 960 and openbox's frame fit, so
    # the window is at scale 2. A 100-pixel one leaves 980, which 960 and
    # the frame do not fit: scale 1. With --fill the window is the largest
    # 4 : 3 size that fits frame and all.
    for panel in 20 100; do
      desktop "$panel"
      start_clock --window
      drawn
      id=$(clock_window) || fail "no clock window"
      want=1280x960
      [ "$panel" = 100 ] && want=640x480
      expect_window "$id" "$want" "--window over a $panel-pixel panel"
      geometry=$(window_geometry "$id")
      frame=$(frame_of "$id")
      read -r fl fr ft fb <<<"$frame"
      IFS='x+' read -r w h x y <<<"$geometry"
      if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + fl + w + fr)) -gt 1920 ] ||
        [ $((y + ft + h + fb)) -gt $((1080 - panel)) ]; then
        fail "the window $geometry with its frame ($frame) leaves the work area above a $panel-pixel panel"
      fi
      "$probe" check-picture $((${want%%x*} / 640)) >"$work/check" ||
        fail "over a $panel-pixel panel: $(cat "$work/check")"
      end_clock
      start_clock --window --fill
      drawn
      id=$(clock_window) || fail "no clock window"
      rows=$((1080 - panel - ft - fb))
      columns=$(((rows * 640 + 240) / 480))
      expect_window "$id" "${columns}x${rows}" "--window --fill over a $panel-pixel panel"
      end_clock
      kill -KILL "${pids[@]}" 2>/dev/null
      wait 2>/dev/null
      pids=()
    done
    ;;

  geometry)
    desktop 20
    # Each row: the geometry, then the window it makes (size and the
    # frame's corner; the frame is 1 + 1 wide and 20 + 5 tall here).
    while read -r geometry want; do
      start_clock --window --geometry "$geometry"
      id=$(clock_window) || fail "no clock window for $geometry"
      expect_window "$id" "$want" "--geometry $geometry"
      end_clock
    done <<'ROWS'
800x600+10+20 800x600+10+20
800x600-0-0 800x600+1118+435
x600+0-10 800x600+0+425
1000+100+50 1000x750+100+50
=700x700-30+0 700x700+1188+0
ROWS
    start_clock --window --scale 1 --geometry -0+0
    id=$(clock_window) || fail "no clock window"
    expect_window "$id" 640x480+1278+0 "--scale 1 --geometry -0+0"
    end_clock
    # Refused: no window, a size with --scale, one that does not fit the
    # work area with its frame, one below the least a window may be, and
    # what is no geometry.
    while IFS='|' read -r args says; do
      read -r -a words <<<"$args"
      rm -f "$work/rc"
      "$clock" "${words[@]}" >"$work/out" 2>"$work/err"
      rc=$?
      [ "$rc" = 2 ] || fail "$args: exit code $rc, expected 2"
      grep -q -- "$says" "$work/err" || fail "$args said: $(cat "$work/err")"
    done <<'ROWS'
--geometry 800x600|--geometry makes no sense without --window
--window --scale 2 --geometry 800x600|--scale
--window --geometry 1920x1080|does not fit
--window --geometry 1900x1040|does not fit
--window --geometry 100x100|at least 160 x 120
--window --geometry 800x600+|is not a geometry
ROWS
    ;;

  fullscreen)
    desktop 20
    for key in F11 alt+Return; do
      start_clock --window
      drawn
      id=$(clock_window) || fail "no clock window"
      expect_window "$id" 1280x960 "--window"
      xdotool key "$key"
      expect_window "$id" 1920x1080+0+0 "$key in the window"
      xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || fail "$key: not full screen"
      "$probe" check-picture 2 >"$work/check" || fail "full screen after $key: $(cat "$work/check")"
      expect_running 1200 "$key"
      xdotool key "$key"
      expect_window "$id" 1280x960 "$key again"
      "$probe" check-picture 2 >"$work/check" || fail "back in the window: $(cat "$work/check")"
      expect_running 1200 "$key again"
      end_clock
    done
    # Full screen of its own, they are keys like any other.
    for key in F11 alt+Return; do
      start_clock
      drawn
      t0=$(now_ms)
      xdotool key "$key"
      expect_end 0 3000 "$t0" "$key full screen"
    done
    ;;

  keys)
    start_x 1280x1024x24
    # A key of the layout from the start, as on a German keyboard (a symbol
    # bound for the moment of the press is window_e2e's typed_symbol).
    xmodmap -e "keycode 48 = adiaeresis Adiaeresis" || fail "no key for adiaeresis"
    start_clock
    drawn
    # None of these is a keystroke: the clock must see the second change,
    # and more, and still run.
    for key in XF86AudioRaiseVolume XF86AudioLowerVolume XF86AudioMute XF86AudioPlay XF86AudioNext \
      XF86MonBrightnessUp XF86MonBrightnessDown XF86Display XF86PowerOff XF86Sleep XF86WakeUp XF86Eject \
      XF86HomePage XF86Mail Print Sys_Req Shift_L Alt_L Super_L Caps_Lock Num_Lock; do
      xdotool key "$key"
    done
    expect_running 1500 "a key that is no keystroke"
    end_clock
    # Every one of these still ends it.
    for key in Escape F1 F12 Return Left KP_Enter KP_5 Insert Tab BackSpace space adiaeresis; do
      start_clock
      drawn
      t0=$(now_ms)
      xdotool key "$key"
      expect_end 0 3000 "$t0" "$key"
    done
    ;;

  wayland_fullscreen)
    [ -x "$check" ] || fail "$check is missing"
    start_weston_desktop 1280 1024
    x_display=$DISPLAY
    snapshots_from "$at"
    clock_env=(-u DISPLAY)
    start_clock WAYLAND_DEBUG=client --window --scale 1 --at "$at"
    # The window (the picture at scale 1), the whole output (at scale 2,
    # centred) with the screen kept awake, and the window again, which lets
    # the screen sleep: the idle inhibitors asked for and let go, as the
    # protocol log counts them.
    # Weston 10 (Debian 12) offers no idle inhibitor: counted as none asked.
    inhibitors() { grep -cE "$1" "$work/err"; }
    offered=0
    grep -q 'global([0-9]*, "zwp_idle_inhibit_manager_v1"' "$work/err" && offered=1
    made='create_inhibitor\(new id zwp_idle_inhibitor_v1@' gone='zwp_idle_inhibitor_v1@[0-9]+\.destroy\(\)'
    n=0
    for key in F11 alt+Return; do
      expect_scale 1 "before $key"
      [ "$(inhibitors "$made")" = "$n" ] || fail "in the window before $key, the screen is kept awake"
      DISPLAY=$x_display xdotool key "$key"
      expect_scale 2 "after $key"
      [ "$(cat "$work/says")" = 0,32 ] || fail "full screen after $key, the picture is at $(cat "$work/says")"
      n=$((n + offered))
      [ "$(inhibitors "$made")" = "$n" ] || fail "full screen after $key, the screen is not kept awake"
      DISPLAY=$x_display xdotool key "$key"
    done
    expect_scale 1 "back in the window"
    [ "$(inhibitors "$gone")" = "$n" ] || fail "back in the window, the screen is still kept awake"
    if [ "$offered" = 1 ]; then
      echo "full screen kept the screen awake, and the window let it sleep"
    else
      echo "this weston offers no idle inhibitor: keeping the screen awake not checked"
    fi
    t0=$(now_ms)
    DISPLAY=$x_display xdotool key a
    expect_end 0 3000 "$t0" "a key"
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
