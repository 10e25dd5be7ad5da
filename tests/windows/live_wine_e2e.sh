#!/usr/bin/env bash
# live_wine_e2e.sh CASE DESKCLOCK.EXE NATIVE_BUILD - deskclock.exe and
# deskclock.scr live under Wine in an X server of their own, the screen read
# back from the server and held against the Linux program's snapshots
# (NATIVE_BUILD: its deskclock, screen_check and x_probe).
#   full_screen     at 640 x 480 the screen is the snapshot exactly; Ctrl
#                   steps the themes, volume and Print Screen leave it
#                   running, a letter ends it with 0
#   window          --window --scale 1 (openbox frames it) shows the
#                   snapshot in the window exactly; F11 makes it full screen
#                   at scale 2
#   saver_monitors  /s on two monitors (Xorg's dummy driver): one clock on
#                   each at its own largest whole scale; a mouse move ends it
#   saver_settings  /c shows one dialog, and Enter ends it with 0
#   geometry        --window --geometry 800x600-0+0: its inside is 800 x 600
#                   with the picture fitted, its frame at the top right
#   small_screen    on a 400 x 300 screen the picture is scaled down to fit
#   displays        on two monitors --list-displays prints both, the primary
#                   first, as --display counts them; --display 1 is full
#                   screen on the second
# Exit 0: passed, 1: failed, 77: skipped (no Wine, no Linux build, no X tools).
set -u
name=$1 exe=$2 native=$3
here=$(cd "$(dirname "$0")" && pwd)
check=$native/tests/e2e/screen_check probe=$native/tests/e2e/x_probe

# shellcheck source=../e2e/x_common.sh
. "$here/../e2e/x_common.sh"
need wine
need xwd
need convert
for tool in "$native/deskclock" "$check" "$probe"; do
  [ -x "$tool" ] || { echo "skipped: no $tool (cmake --preset ci, built first)"; exit 77; }
done
# The program under test: the Windows one, under Wine. Its snapshots are
# the Linux program's (snapshots_from runs $clock), which snapshot_wine_e2e
# holds equal to Wine's.
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-run" "$exe" >"$work/deskclock"
chmod +x "$work/deskclock"
linux_clock=$native/deskclock

# Wine binds its desktop (the monitors it sees, their sizes) to the X
# server its first program found, for as long as its wineserver lives: each
# case has a prefix and a server of its own, made once its X server is up.
# The prefix is the shared one's files linked, not copied (Wine replaces a
# file it changes, the registry by a rename), its registry copied.
shared_prefix=${WINEPREFIX:-$(cd "$here/../.." && pwd)/build-windows/wine}
own_prefix() {
  [ -d "$shared_prefix/drive_c" ] || { echo "skipped: no Wine prefix at $shared_prefix (the wine fixture makes it)"; exit 77; }
  mkdir -p "$work/prefix"
  cp -al "$shared_prefix/drive_c" "$work/prefix/drive_c"
  cp -a "$shared_prefix/dosdevices" "$shared_prefix"/*.reg "$shared_prefix/.update-timestamp" "$work/prefix/"
  export WINEPREFIX=$work/prefix
  wineserver -p </dev/null >"$work/wineserver.log" 2>&1
}
wine_cleanup() {
  [ "${WINEPREFIX:-}" = "$work/prefix" ] && wineserver -k >>"$work/wineserver.log" 2>&1
  cleanup
}
trap wine_cleanup EXIT

# Wine's windows are named by their title; the dialog by its own. Wine
# names a window before it maps it, and focusing an unmapped window is an X
# error (BadMatch) that loses the key sent with it: a window counts as
# found once it is viewable.
wine_window() {  # TITLE
  local id
  for _ in $(seq 400); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.025
  done
  return 1
}

# Openbox without key bindings: its own (Debian's rc.xml binds Print
# Screen, for one) would take keys the clock must be seen to ignore.
quiet_openbox() {
  mkdir -p "$work/openbox"
  printf '<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard/></openbox_config>\n' >"$work/openbox/rc.xml"
  start_openbox
}

# The clock's window alone, its inside: Wine's X window is the inside.
shoot_window() { shoot_crop "" -id "$id"; }

# A key typed into the clock's window, which Wine gives the focus to.
key_to_clock() {  # KEY...
  xdotool search --onlyvisible --name '^deskclock$' windowfocus --sync key "$@" >/dev/null 2>&1
}

case "$name" in
  full_screen)
    start_x 640x480x24
    quiet_openbox
    own_prefix
    clock=$linux_clock snapshots_from "$at"
    clock=$work/deskclock start_clock --at "$at"
    expect_shown "full screen" 15000 shoot same
    echo "full screen: the screen equals the snapshot of $matched s after $at"
    xdotool search --onlyvisible --name '^deskclock$' windowfocus --sync >/dev/null 2>&1
    xdotool keydown ctrl
    steps=$("$probe" changes 100 20 600)
    xdotool keyup ctrl
    [ "$steps" -ge 2 ] || fail "holding Ctrl changed the sky $steps times in 600 ms"
    echo "Ctrl held: the sky changed $steps times in 600 ms"
    for key in XF86AudioRaiseVolume XF86AudioMute Print; do
      key_to_clock "$key"
      wait_end 1000 "$(now_ms)"
      [ "$rc" = running ] || fail "$key ended the clock (exit code $rc)"
    done
    t0=$(now_ms)
    key_to_clock a
    expect_end 0 3000 "$t0" "a letter"
    expect_quiet
    echo "a letter ended it with 0"
    ;;

  window)
    start_x 1280x1024x24
    quiet_openbox
    own_prefix
    clock=$linux_clock snapshots_from "$at"
    clock=$work/deskclock start_clock --window --scale 1 --at "$at"
    id=$(wine_window deskclock) || fail "no window"
    expect_shown "the window" 15000 shoot_window same
    echo "window: its inside equals the snapshot of $matched s after $at"
    key_to_clock F11
    expect_fitted 0 0 1280 1024
    t0=$(now_ms)
    key_to_clock a
    expect_end 0 3000 "$t0" "a letter"
    expect_quiet
    ;;

  saver_monitors)
    need_xorg
    start_xorg
    own_prefix
    cp "$exe" "$work/deskclock.scr"
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-run" "$work/deskclock.scr" >"$work/saver"
    chmod +x "$work/saver"
    # A saver takes no options: it shows the time now, which the snapshots
    # of the next seconds hold (Wine's zone is TZ's, as Linux's is).
    now=$(date '+%F %T')
    clock=$linux_clock snapshots_from "$now"
    at=$now
    clock=$work/saver start_clock /s
    # Each monitor at its own largest whole scale: 1 on the 1024 x 768, 2 on
    # the 1280 x 1024 to its right.
    expect_fitted 0 0 1024 768
    expect_fitted 1024 0 1280 1024
    # A move of the mouse ends it; a shake of two pixels does not.
    xdotool mousemove_relative 2 0
    # As long as the real move below may take to end it under Wine.
    wait_end 5000 "$(now_ms)"
    [ "$rc" = running ] || fail "a move of two pixels ended the saver (exit code $rc)"
    t0=$(now_ms)
    xdotool mousemove_relative 40 30
    expect_end 0 5000 "$t0" "a mouse move"
    expect_quiet
    echo "/s: one exact clock on each monitor; a mouse move ended it with 0"
    ;;

  geometry)
    start_x 1280x1024x24
    quiet_openbox
    own_prefix
    clock=$linux_clock snapshots_from "$at"
    clock=$work/deskclock start_clock --window --geometry 800x600-0+0 --at "$at"
    id=$(wine_window deskclock) || fail "no window"
    expect_fitted 0 0 800 600 -id "$id"
    info=$(xwininfo -id "$id")
    right=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    top=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    # The inside's right edge is the frame's border width or less from the screen's.
    gap=$((1280 - right - 800))
    if [ "$gap" -lt 0 ] || [ "$gap" -gt 10 ]; then fail "the window's inside ends at x = $((right + 800)), not at the right edge"; fi
    if [ "$top" -lt 0 ] || [ "$top" -gt 60 ]; then fail "the window's inside starts at y = $top, not under the top edge"; fi
    echo "--geometry 800x600-0+0: an 800 x 600 inside at $right,$top"
    key_to_clock a
    expect_end 0 3000 "$(now_ms)" "a letter"
    ;;

  small_screen)
    start_x 400x300x24
    own_prefix
    clock=$linux_clock snapshots_from "$at"
    clock=$work/deskclock start_clock --at "$at"
    expect_fitted 0 0 400 300
    key_to_clock a
    expect_end 0 3000 "$(now_ms)" "a letter"
    ;;

  displays)
    need_xorg
    start_xorg
    own_prefix
    listed=$("$work/deskclock" --list-displays 2>"$work/err") || fail "--list-displays: $(cat "$work/err")"
    expected='0: 1024x768+0+0 \\.\DISPLAY1
1: 1280x1024+1024+0 \\.\DISPLAY2'
    [ "$listed" = "$expected" ] || fail "--list-displays printed: $listed"
    echo "--list-displays: $(tr '\n' ';' <<<"$listed")"
    clock=$linux_clock snapshots_from "$at"
    clock=$work/deskclock start_clock --display 1 --at "$at"
    expect_fitted 1024 0 1280 1024
    key_to_clock a
    expect_end 0 3000 "$(now_ms)" "a letter"
    ;;

  saver_settings)
    start_x 1024x768x24
    start_openbox
    own_prefix
    cp "$exe" "$work/deskclock.scr"
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-run" "$work/deskclock.scr" >"$work/saver"
    chmod +x "$work/saver"
    clock=$work/saver start_clock /c
    id=$(wine_window "deskclock screen saver") || fail "no settings dialog"
    [ "$(xdotool search --name '^deskclock screen saver$' | wc -l)" -eq 1 ] || fail "more than one dialog"
    t0=$(now_ms)
    # The dialog may still be taking the focus from openbox when the key is
    # sent; a focus refused is tried again rather than the key lost.
    for _ in $(seq 20); do
      xdotool windowfocus --sync "$id" key Return 2>/dev/null && break
      sleep 0.1
    done
    expect_end 0 5000 "$t0" "Enter in the dialog"
    expect_quiet
    echo "/c: one dialog, ended by Enter"
    ;;

  *)
    echo "unknown case $name"
    exit 2
    ;;
esac
