#!/usr/bin/env bash
# wayland_e2e.sh CASE DESKCLOCK SCREEN_CHECK - the full-screen clock on
# native Wayland, under its own weston (tests/e2e/weston_common.sh), its
# screen taken by weston-screenshooter and held against --snapshot pictures
# of the same moments.
#   same_picture     the screen equals the snapshot; a key ends the clock with 0
#   ctrl_themes      Ctrl steps the themes, one stays after release, Ctrl alone
#                    ends nothing, Ctrl+C ends the clock with 0
#   hidpi            on an output scaled by 2 the picture is at scale 2 in
#                    device pixels: each of its pixels a block of one colour
#   small_screen     at 320 x 240 the whole picture, scaled down
#   compositor_gone  weston killed: the clock ends within a second with 1
#   no_gl            the picture in shared memory: with no EGL or GL driver
#                    to be found it shows all the same, and the process never
#                    maps libEGL, libGL or a Mesa driver (/proc/PID/maps)
#   window_resize    --window --scale 1 under the desktop shell: a window of
#                    640 x 480 in libdecor's frame, where the compositor
#                    draws none; maximised, the picture follows at scale 2,
#                    centred; the frame's close button ends the clock with 0
#   desktop_fullscreen  full screen under the desktop shell, which (unlike the
#                    kiosk) grants it only when asked: the whole output is
#                    the picture, at scale 2, its panel covered
#   display_one      two outputs: --list-displays names both, --display 1
#                    fills the second at its own scale and leaves the first
#                    as it was, --display 2 is bad usage
#   scale_option     --scale 1 on an output scaled by 2: the picture at scale
#                    1 in device pixels, centred; --scale 3 does not fit it
#                    and is bad usage
#   sigterm          SIGTERM to the running clock wakes its wait: it closes
#                    its surface (libwayland's own log says so) and dies of
#                    the signal at once
#   host_choice      with DISPLAY set too, on a compositor that draws no
#                    frames, the clock opens an X window, as a desktop's
#                    programs pick X11 there; DESKCLOCK_HOST=wayland takes
#                    the Wayland host instead, and no X window shows
#   window_room      --window under the desktop shell, which says no bounds
#                    for windows: the room is the output less libdecor's
#                    title bar, and a table of options against the window's
#                    first buffer (its inside in device pixels), or against
#                    exit 2 with nothing shown, at 1280 x 984 and 1280 x 980
#   window_bounds    a compositor that says the room windows have
#                    (configure_bounds; fixture_compositor.py, as weston 10
#                    says none) and draws their frames: a table of options
#                    against the window's first buffer, or exit 2
#   compositor_refuses  a compositor the clock chose refuses its window, or
#                    goes as it opens (fixture_compositor.py): exit 1; at a
#                    terminal one line says what was tried, elsewhere nothing
#   compositor_silent  a compositor that accepts the connection and never
#                    answers, or never configures the window: exit 1 after
#                    10 seconds, at a terminal with the one line that says
#                    so, elsewhere with nothing
#   key_rules        modifiers alone and the system's keys (volume, media,
#                    brightness, Print) end nothing; an arrow key does
#   protocol         WAYLAND_DEBUG's log of a run with Ctrl held (frames that
#                    follow each other), then seconds: no buffer is attached
#                    again before the compositor released it; the keymap's
#                    descriptor is closed (the clock holds only sockets and
#                    pipes); a key ends it, its keyboard, pointer and seat
#                    released, not merely destroyed (version 5 seat)
#   signal_closing   a SIGTERM that comes as the clock closes after a key
#                    (gdb holds it at CloseGraph) is not lost: it dies of it
#   auto_typer       under sway (headless), with a keyboard whose keymap has
#                    only a mute key, wtype types 'é': its own keymap, sent
#                    mid-session, binds the symbol to a spare keycode, and
#                    the clock ends with 0 as on any keystroke
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, weston, or ImageMagick).
set -u
name=$1 clock=$2 check=$3

here=$(dirname "$0")
# shellcheck source=tests/e2e/x_common.sh
. "$here/x_common.sh"
# shellcheck source=tests/e2e/weston_common.sh
. "$here/weston_common.sh"
{ [ -x "$clock" ] && [ -x "$check" ]; } || fail "$clock or $check is missing"
need convert

# The clock on Wayland alone: no X server to fall back on.
clock_env=(-u DISPLAY)

# Waits until the picture shows at whole SCALE somewhere on the screen, as
# one of the snapshots (snapshots_from); prints where its corner is.
wait_found() {  # SCALE
  await_shown 10000 "$(now_ms)" shoot_wayland found "$screen_width" "$screen_height" "$1" && cat "$work/says"
}

# Keys go to weston's window in the X server, which hands them to the clock.
key() { DISPLAY=$x_display xdotool "$@"; }

# Until the screen equals one of the snapshots (snapshots_from), as fitted
# to the screen; sets matched to its number.
wait_same() { expect_shown "the picture" 10000 shoot_wayland fitted "$screen_width" "$screen_height"; }

# The size of the first buffer the clock showed on its own surface (the
# first it made; libdecor's frame has surfaces of its own), from
# WAYLAND_DEBUG's log in $work/err.
first_buffer() {
  awk '
    !surface && /create_surface\(new id wl_surface@/ { surface = $0; sub(/.*new id /, "", surface); sub(/\).*/, "", surface) }
    /create_buffer\(new id wl_buffer@/ { id = $0; sub(/.*new id /, "", id); sub(/,.*/, "", id); split($0, f, ", "); size[id] = f[3] "x" f[4] }
    surface && index($0, surface ".attach(wl_buffer@") { id = $0; sub(/.*attach\(/, "", id); sub(/,.*/, "", id); print size[id]; exit }
  ' "$work/err"
}

case "$name" in
  same_picture)
    start_weston 640 480
    x_display=$DISPLAY
    snapshots_from "$at" --theme red
    start_clock --at "$at"
    wait_same
    echo "the screen equals the snapshot of $matched s after $at"
    key key a
    expect_end 0 1500 "$(now_ms)" "a key"
    expect_quiet
    ;;

  ctrl_themes)
    start_weston 640 480
    x_display=$DISPLAY
    part="0 0 400 480"  # left of the dial, where no hand passes: every sky shade
    "$clock" --snapshot "$work/snap.png" --at "$at" || fail "--snapshot"
    start_clock --at "$at"
    state=
    for _ in $(seq 100); do
      # shellcheck disable=SC2086
      shoot_wayland && state=$("$check" theme "$work/snap.png" "$work/shot.rgb" $part 2>&1) &&
        [ "$state" = "theme 1" ] && break
      sleep 0.1
    done
    [ "$state" = "theme 1" ] || fail "the clock did not start in the red theme: $state"
    key keydown ctrl
    seen=
    for _ in $(seq 12); do
      shoot_wayland || { key keyup ctrl; fail "no screenshot"; }
      # shellcheck disable=SC2086
      state=$("$check" theme "$work/snap.png" "$work/shot.rgb" $part) ||
        { key keyup ctrl; fail "with Ctrl held: $state"; }
      seen="$seen $state"
      sleep 0.05
    done
    key keyup ctrl
    themes=$(grep -oE 'theme [0-9]+' <<<"$seen" | sort -u | wc -l)
    [ "$themes" -ge 2 ] || fail "holding Ctrl showed only: $seen"
    sleep 0.3
    shoot_wayland || fail "no screenshot"
    # shellcheck disable=SC2086
    kept=$("$check" theme "$work/snap.png" "$work/shot.rgb" $part) || fail "after release: $kept"
    [[ "$kept" =~ ^theme\ [0-9]+$ ]] || fail "after release the colours are no single theme: $kept"
    sleep 1.2
    shoot_wayland || fail "no screenshot"
    # shellcheck disable=SC2086
    later=$("$check" theme "$work/snap.png" "$work/shot.rgb" $part) || fail "later: $later"
    [ "$later" = "$kept" ] || fail "the theme did not stay: $kept, then $later"
    [ -s "$work/rc" ] && fail "Ctrl ended the clock"
    echo "Ctrl held:$seen; released: $kept, and it stays"
    key key ctrl+c
    expect_end 0 1500 "$(now_ms)" "Ctrl+C"
    expect_quiet
    ;;

  hidpi)
    # 640 x 512 points of two device pixels each: the picture fits at scale
    # 2, 32 device rows of black above and below.
    start_weston 640 512 2
    snapshots_from "$at" --theme magenta
    start_clock --at "$at" --theme magenta
    wait_same
    echo "at 1280 x 1024 device pixels the screen equals the snapshot at scale 2"
    expect_quiet
    ;;

  small_screen)
    # 320 x 240: the whole picture scaled down, as the window surface shows it.
    start_weston 320 240
    snapshots_from "$at" --theme red
    start_clock --at "$at"
    wait_same
    echo "at 320 x 240 the screen equals the snapshot scaled down"
    expect_quiet
    ;;

  compositor_gone)
    start_weston 640 480
    "$clock" --snapshot "$work/snap0.png" || fail "--snapshot"
    start_clock
    shown=
    for _ in $(seq 100); do  # until the clock shows
      if shoot_wayland && [ "$("$check" theme "$work/snap0.png" "$work/shot.rgb" 0 0 400 480)" = "theme 1" ]; then
        shown=yes
        break
      fi
      sleep 0.1
    done
    [ -n "$shown" ] || fail "the picture never showed"
    kill -KILL "$weston"
    expect_end 1 1000 "$(now_ms)" "weston killed"
    ;;

  no_gl)
    start_weston 640 480
    x_display=$DISPLAY
    snapshots_from "$at" --theme red
    mkdir "$work/no-drivers"
    start_clock __EGL_VENDOR_LIBRARY_FILENAMES="$work/none.json" LIBGL_DRIVERS_PATH="$work/no-drivers" --at "$at"
    wait_same
    graphics=$(grep -E 'lib(EGL|GL|GLX|GLdispatch|vulkan|LLVM|gallium)[-._]|_dri\.so' "/proc/$clock_pid/maps" | awk '{ print $6 }' | sort -u)
    [ -z "$graphics" ] || fail "the clock mapped: $graphics"
    echo "the picture shows without EGL, and no GL library is mapped"
    key key a
    expect_end 0 1500 "$(now_ms)" "a key"
    expect_quiet
    ;;

  window_resize)
    start_weston_desktop 1400 1050
    x_display=$DISPLAY
    [ -n "$(find /usr/lib -path '*libdecor/plugins-1/*.so' -print -quit 2>/dev/null)" ] ||
      { echo "skipped: no libdecor plugin to draw the frame (libdecor-0-plugin-1-cairo)"; exit 77; }
    snapshots_from "$at" --theme red
    start_clock --window --scale 1 --at "$at"
    where=$(wait_found 1) || fail "the window never showed the picture at scale 1"
    IFS=, read -r left top <<<"$where"
    echo "a window at scale 1, its picture at $where"
    # libdecor's title bar above the picture: maximise, third button from
    # the right, each 32 pixels wide, in the bar's middle (12 pixels up).
    # The pointer then goes where it covers none of the picture.
    # (The frame learns which button is under the pointer from its motion;
    # weston's X11 window, of the pointer's coming in.)
    key mousemove 5 5
    sleep 0.2
    key mousemove $((left + 640 - 48 - 3)) $((top - 12))
    sleep 0.2
    key mousemove $((left + 640 - 48)) $((top - 12))
    sleep 0.2
    key click 1
    sleep 0.2
    key mousemove 1395 1045
    where=$(wait_found 2) || fail "maximised, the window never showed the picture at scale 2"
    IFS=, read -r left2 _ <<<"$where"
    # The content is the output's width: 1280 pixels of picture, 60 on each side.
    [ "$left2" = 60 ] || fail "maximised, the picture at scale 2 is at $where, not centred"
    echo "maximised, the picture follows at scale 2, centred at $where"
    key mousemove $((1400 - 16 - 3)) 12
    sleep 0.2
    key mousemove $((1400 - 16)) 12
    sleep 0.2
    key click 1
    expect_end 0 2000 "$(now_ms)" "the frame's close button"
    expect_quiet
    ;;

  desktop_fullscreen)
    start_weston_desktop 1280 1024 top
    snapshots_from "$at" --theme red
    start_clock --at "$at"
    wait_same
    echo "full screen under the desktop shell: the screen equals the snapshot"
    expect_quiet
    ;;

  display_one)
    start_weston_two 640 480 1280 960
    env -u DISPLAY "$clock" --list-displays >"$work/list" 2>&1 || fail "--list-displays: $(cat "$work/list")"
    printf '0: 640x480+0+0 screen0\n1: 1280x960+640+0 screen1\n' | diff - "$work/list" ||
      fail "--list-displays listed otherwise"
    env -u DISPLAY "$clock" --display 2 >"$work/out" 2>&1
    rc=$?
    [ "$rc" = 2 ] || fail "--display 2 of two: exit code $rc, expected 2"
    shoot_wayland || fail "no screenshot"
    convert -size "${screen_width}x$screen_height" -depth 8 "rgb:$work/shot.rgb" -crop 640x480+0+0 \
      "rgb:$work/before.rgb"
    snapshots_from "$at" --theme red
    start_clock --display 1 --at "$at"
    matched=
    for _ in $(seq 100); do
      shoot_wayland && matched=$(shown_snapshot placed "$screen_width" "$screen_height" 640,0,1280,960) && break
      sleep 0.1
    done
    [ -n "$matched" ] || fail "the second output never showed the snapshot at scale 2 ($(cat "$work/why"))"
    convert -size "${screen_width}x$screen_height" -depth 8 "rgb:$work/shot.rgb" -crop 640x480+0+0 \
      "rgb:$work/after.rgb"
    cmp -s "$work/before.rgb" "$work/after.rgb" || fail "the first output changed"
    echo "--display 1 fills the second output at scale 2; the first stays as it was"
    ;;

  scale_option)
    start_weston 640 512 2
    env -u DISPLAY "$clock" --scale 3 >"$work/out" 2>&1
    rc=$?
    [ "$rc" = 2 ] || fail "--scale 3 on 1280 x 1024 device pixels: exit code $rc, expected 2"
    snapshots_from "$at" --theme red
    start_clock --scale 1 --at "$at"
    where=$(wait_found 1) || fail "the picture never showed at scale 1"
    [ "$where" = 320,272 ] || fail "the picture at scale 1 is at $where, not centred at 320,272"
    echo "--scale 1 shows the picture at scale 1 in device pixels, centred; --scale 3 is refused"
    expect_quiet
    ;;

  sigterm)
    start_weston 640 480
    snapshots_from "$at" --theme red
    start_clock WAYLAND_DEBUG=client --at "$at"
    wait_same
    since=$(now_ms)
    kill -TERM "$clock_pid"
    expect_end 143 500 "$since" "SIGTERM"
    grep -q 'xdg_toplevel@[0-9]*\.destroy()' "$work/err" || fail "the clock died without closing its surface"
    echo "SIGTERM ended the clock with 143 within 500 ms, its surface closed first"
    ;;

  host_choice)
    start_weston 640 480
    x_display=$DISPLAY
    clock_env=()
    start_clock
    for _ in $(seq 200); do
      DISPLAY=$x_display xdotool search --classname '^deskclock$' >/dev/null 2>&1 && break
      [ -s "$work/rc" ] && fail "the clock ended (exit code $(cat "$work/rc"))"
      sleep 0.05
    done
    DISPLAY=$x_display xdotool search --classname '^deskclock$' >/dev/null 2>&1 ||
      fail "with DISPLAY and WAYLAND_DISPLAY set the clock opened no X window"
    kill -TERM "$clock_pid"
    expect_end 143 1000 "$(now_ms)" "SIGTERM"
    echo "DISPLAY set, weston drawing no frames: an X window"
    snapshots_from "$at" --theme red
    start_clock DESKCLOCK_HOST=wayland --at "$at"
    wait_same
    DISPLAY=$x_display xdotool search --classname '^deskclock$' >/dev/null 2>&1 &&
      fail "DESKCLOCK_HOST=wayland opened an X window"
    kill -TERM "$clock_pid"
    expect_end 143 1000 "$(now_ms)" "SIGTERM"
    echo "DESKCLOCK_HOST=wayland: the Wayland host, with DISPLAY set, the same picture"
    ;;

  window_room)
    [ -n "$(find /usr/lib -path '*libdecor/plugins-1/*.so' -print -quit 2>/dev/null)" ] ||
      { echo "skipped: no libdecor plugin to draw the frame (libdecor-0-plugin-1-cairo)"; exit 77; }
    # OUTPUT HEIGHT | options | the window's inside, or "2" for refused.
    # 984 less a 24-pixel title bar holds 960 rows, scale 2; 980 does not.
    cases="984|--window|1280x960
984|--window --fill|1280x960
984|--window --geometry 800x960|800x960
984|--window --geometry 800x961|2
980|--window|640x480
980|--window --scale 2|2
980|--window --fill|1275x956"
    output=
    while IFS='|' read -r height args expected; do
      if [ "$height" != "$output" ]; then
        [ -n "$output" ] && { kill "$weston" "$xvfb"; rm -rf "$XDG_RUNTIME_DIR"; }
        start_weston_desktop 1280 "$height"
        output=$height
      fi
      # shellcheck disable=SC2086
      start_clock WAYLAND_DEBUG=client $args
      buffer=
      for _ in $(seq 200); do
        buffer=$(first_buffer)
        [ -n "$buffer" ] || [ -s "$work/rc" ] && break
        sleep 0.025
      done
      if [ "$expected" = 2 ]; then
        expect_end 2 3000 "$(now_ms)" "1280 x $height, $args"
        [ -z "$buffer" ] || fail "1280 x $height, $args: refused only after showing a $buffer window"
        grep -qE "fits? this screen with" "$work/err" || fail "1280 x $height, $args said: $(grep -v '^\[' "$work/err")"
        echo "1280 x $height, $args: refused before it showed: $(grep -v '^\[' "$work/err")"
      else
        [ "$buffer" = "$expected" ] || fail "1280 x $height, $args: a window of ${buffer:-nothing}, expected $expected"
        kill -TERM "$clock_pid"
        expect_end 143 1000 "$(now_ms)" "SIGTERM"
        echo "1280 x $height, $args: a window of $buffer"
      fi
    done <<<"$cases"
    ;;

  window_bounds)
    need python3
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # The room | options | the window's inside, or "2" for refused; the
    # output is 1920 x 1080 each time, a panel of 40 or 130 rows taken out.
    cases="1920x1040|--window|1280x960
1920x950|--window|640x480
1920x950|--window --fill|1267x950
1920x950|--window --scale 2|2"
    while IFS='|' read -r room args expected; do
      python3 "$here/fixture_compositor.py" "$XDG_RUNTIME_DIR/bounds" "bounds:$room:1920x1080" >"$work/buffer" &
      fixture=$!
      pids+=("$fixture")
      for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/bounds" ] && break; sleep 0.025; done
      rc=0
      # shellcheck disable=SC2086
      env -u DISPLAY -u DESKCLOCK_HOST WAYLAND_DISPLAY=bounds "$clock" $args >"$work/out" 2>"$work/err" || rc=$?
      wait "$fixture"
      rm -f "$XDG_RUNTIME_DIR/bounds"
      buffer=$(cat "$work/buffer")
      if [ "$expected" = 2 ]; then
        [ "$rc" = 2 ] || fail "room $room, $args: exit $rc, expected 2 (a window of ${buffer:-nothing})"
        [ -z "$buffer" ] || fail "room $room, $args: refused only after a $buffer buffer"
        grep -q "at most 1 fits this screen with" "$work/err" || fail "room $room, $args said: $(cat "$work/err")"
      else
        # The fixture hangs up after the first buffer: the compositor gone.
        [ "$rc" = 1 ] || fail "room $room, $args: exit $rc, expected 1 once the fixture hung up"
        [ "$buffer" = "$expected" ] || fail "room $room, $args: a window of ${buffer:-nothing}, expected $expected"
      fi
      echo "room $room, $args: ${buffer:-refused: $(cat "$work/err")}"
    done <<<"$cases"
    ;;

  compositor_refuses)
    need script
    need python3
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    : >"$work/no-input"
    for how in refuse vanish; do
      for terminal in yes no; do
        python3 "$here/fixture_compositor.py" "$XDG_RUNTIME_DIR/refusing" "$how" &
        pids+=("$!")
        for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/refusing" ] && break; sleep 0.025; done
        run=(env -u DISPLAY -u DESKCLOCK_HOST XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY=refusing "$clock")
        rc=0
        if [ "$terminal" = yes ]; then
          script -qec "${run[*]}" "$work/typescript" >"$work/tty" <"$work/no-input" 2>&1 || rc=$?
          said=$(tr -d '\r' <"$work/tty")
        else
          said=$("${run[@]}" 2>&1 </dev/null) || rc=$?
        fi
        wait "$!" 2>/dev/null
        rm -f "$XDG_RUNTIME_DIR/refusing"
        [ "$rc" = 1 ] || fail "$how, at a terminal: $terminal: exit $rc, not 1 ($said)"
        tried="Wayland (refusing) refused the window"
        [ "$how" = vanish ] && tried="Wayland (refusing) went away as the window opened"
        expected="deskclock: no display: $tried; run it in a desktop session, or see --snapshot"
        [ "$terminal" = no ] && expected=
        [ "$said" = "$expected" ] || fail "$how, at a terminal: $terminal: said '$said', expected '$expected'"
        echo "$how, at a terminal: $terminal: exit 1${said:+, }$said"
      done
    done
    ;;

  compositor_silent)
    need script
    need python3
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    : >"$work/no-input"
    # HOW, at a terminal | what it says there. All at once: each waits the
    # 10 seconds out.
    cases="silent yes|Wayland (silent-yes) did not answer in 10 seconds
silent no|
unconfigured yes|Wayland (unconfigured-yes) did not answer as the window opened"
    while IFS='|' read -r run _; do
      read -r how terminal <<<"$run"
      python3 "$here/fixture_compositor.py" "$XDG_RUNTIME_DIR/$how-$terminal" "$how" &
      pids+=("$!")
    done <<<"$cases"
    while IFS='|' read -r run _; do
      read -r how terminal <<<"$run"
      for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/$how-$terminal" ] && break; sleep 0.025; done
    done <<<"$cases"
    runs=()
    while IFS='|' read -r run _; do
      read -r how terminal <<<"$run"
      (
        clock_run=(env -u DISPLAY -u DESKCLOCK_HOST XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
          WAYLAND_DISPLAY="$how-$terminal" "$clock")
        rc=0
        if [ "$terminal" = yes ]; then
          script -qec "${clock_run[*]}" "$work/typescript-$how" >"$work/tty-$how" <"$work/no-input" 2>&1 || rc=$?
          tr -d '\r' <"$work/tty-$how" >"$work/said-$how-$terminal"
        else
          "${clock_run[@]}" >"$work/said-$how-$terminal" 2>&1 <"$work/no-input" || rc=$?
        fi
        echo "$rc" >"$work/rc-$how-$terminal"
      ) &
      runs+=("$!")
      pids+=("$!")
    done <<<"$cases"
    wait "${runs[@]}"
    while IFS='|' read -r run tried; do
      read -r how terminal <<<"$run"
      rc=$(cat "$work/rc-$how-$terminal")
      said=$(cat "$work/said-$how-$terminal")
      expected=
      [ -n "$tried" ] && expected="deskclock: no display: $tried; run it in a desktop session, or see --snapshot"
      [ "$rc" = 1 ] || fail "$how, at a terminal: $terminal: exit $rc, not 1 ($said)"
      [ "$said" = "$expected" ] || fail "$how, at a terminal: $terminal: said '$said', expected '$expected'"
      echo "$how, at a terminal: $terminal: exit 1${said:+, }$said"
    done <<<"$cases"
    ;;

  key_rules)
    start_weston 640 480
    x_display=$DISPLAY
    snapshots_from "$at" --theme red
    start_clock --at "$at"
    wait_same
    for k in shift ctrl alt super Caps_Lock Num_Lock Caps_Lock Num_Lock XF86AudioRaiseVolume \
      XF86AudioLowerVolume XF86AudioMute XF86AudioPlay XF86MonBrightnessUp Print; do
      key key "$k"
      sleep 0.1
      [ -s "$work/rc" ] && fail "$k ended the clock (exit code $(cat "$work/rc"))"
    done
    echo "modifiers alone and the system's keys ended nothing"
    key key Left
    expect_end 0 1500 "$(now_ms)" "an arrow key"
    expect_quiet
    ;;

  protocol)
    start_weston 640 480
    x_display=$DISPLAY
    snapshots_from "$at" --theme red
    start_clock WAYLAND_DEBUG=client --at "$at"
    wait_same
    key keydown ctrl
    sleep 1
    key keyup ctrl
    sleep 2.2
    # Every descriptor but standard input, output and error and what the
    # clock inherited from this script: the socket, the stop signals' pipe;
    # a keymap kept open would be a file or memfd.
    find "/proc/$$/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' | sort -u >"$work/inherited"
    held=$(find "/proc/$clock_pid/fd" -mindepth 1 -maxdepth 1 ! -name 0 ! -name 1 ! -name 2 -printf '%l\n' |
      grep -Ev '^(socket|pipe):\[[0-9]+\]$' | grep -vxFf "$work/inherited")
    [ -z "$held" ] || fail "the clock holds descriptors of: $held"
    key key a
    expect_end 0 1500 "$(now_ms)" "a key"
    # A buffer is the compositor's from its attach to its release.
    attaches=$(awk '
      function id(text) { sub(/^[^@]*@/, "", text); sub(/[^0-9].*/, "", text); return text }
      /new id wl_buffer@/ { b = $0; sub(/.*new id /, "", b); held[id(b)] = 0 }
      / -> wl_surface@[0-9]+\.attach\(wl_buffer@/ {
        b = $0; sub(/.*attach\(/, "", b); n = id(b); count++
        if (held[n]) { print "wl_buffer@" n " attached again while the compositor held it: " $0; exit 1 }
        held[n] = 1
      }
      !/ -> / && /wl_buffer@[0-9]+\.release\(\)/ { b = $0; sub(/.*wl_buffer@/, "@", b); held[id(b)] = 0; released++ }
      END { print count " attaches, " released " releases" }
    ' "$work/err") || fail "$attaches"
    if ! [[ $attaches =~ ^([0-9]+)\  ]] || [ "${BASH_REMATCH[1]}" -lt 10 ]; then
      fail "too few showings to tell: $attaches"
    fi
    for object in wl_keyboard wl_pointer wl_seat; do
      grep -Eq " -> $object@[0-9]+\.release\(\)" "$work/err" || fail "$object was not released"
    done
    echo "$attaches, none while held; only sockets and pipes held; keyboard, pointer and seat released"
    ;;

  signal_closing)
    need gdb
    start_weston 640 480
    x_display=$DISPLAY
    snapshots_from "$at" --theme red
    # shellcheck disable=SC2016  # gdb's own variables, for gdb to expand
    env -u DISPLAY gdb -q -batch -ex 'handle SIGTERM nostop noprint pass' -ex 'tbreak CloseGraph' -ex run \
      -ex 'signal SIGTERM' \
      -ex 'printf "exit %d, signal %d\n", $_isvoid($_exitcode) ? -1 : $_exitcode, $_isvoid($_exitsignal) ? -1 : $_exitsignal' \
      --args "$clock" --at "$at" >"$work/gdb" 2>&1 &
    gdb_pid=$!
    pids+=("$gdb_pid")
    wait_same
    key key a
    wait "$gdb_pid"
    grep -Eq 'Temporary breakpoint [0-9.]+, CloseGraph' "$work/gdb" ||
      fail "gdb never held the clock: $(head -c 300 "$work/gdb")"
    result=$(grep -E '^exit -?[0-9]+, signal -?[0-9]+$' "$work/gdb")
    [ "$result" = "exit -1, signal 15" ] || fail "SIGTERM while closing: ${result:-no result}, expected signal 15"
    echo "SIGTERM while closing: the clock closed its surface and died of it"
    ;;

  auto_typer)
    need sway
    need wtype
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    printf 'output HEADLESS-1 resolution 640x480\n' >"$work/sway.config"
    # sway refuses to run as root: there it runs as nobody, in folders of
    # this test's, and the clock (root) still reaches its socket.
    as=()
    if [ "$(id -u)" = 0 ]; then
      as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
      chmod 711 "$work"
      chown nobody "$XDG_RUNTIME_DIR"
    fi
    "${as[@]}" env HOME="$work" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WLR_BACKENDS=headless WLR_RENDERER=pixman \
      WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    pids+=("$!")
    socket=
    for _ in $(seq 400); do
      socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' | head -n 1)
      [ -n "$socket" ] && break
      sleep 0.025
    done
    [ -n "$socket" ] || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
    export WAYLAND_DISPLAY=$socket
    type_keys() { "${as[@]}" env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$socket" wtype "$@"; }
    start_clock WAYLAND_DEBUG=client
    for _ in $(seq 400); do grep -q 'wl_surface@[0-9]*\.commit()' "$work/err" && break; sleep 0.025; done
    # The seat's keyboard: a virtual one whose keymap holds one key, mute,
    # pressed only once the 'é' has been typed.
    type_keys -s 4000 -k XF86AudioMute &
    pids+=("$!")
    for _ in $(seq 400); do grep -q 'wl_keyboard@[0-9]*\.keymap' "$work/err" && break; sleep 0.025; done
    grep -q 'wl_keyboard@[0-9]*\.keymap' "$work/err" || fail "the clock got no keyboard"
    since=$(now_ms)
    type_keys é
    expect_end 0 1500 "$since" "wtype é"
    keymaps=$(grep -c 'wl_keyboard@[0-9]*\.keymap' "$work/err")
    echo "wtype é ended the clock, after $keymaps keymaps"
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
