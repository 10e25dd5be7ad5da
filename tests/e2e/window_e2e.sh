#!/usr/bin/env bash
# window_e2e.sh CASE DESKCLOCK X_PROBE SILENT_X - the clock in its own Xvfb.
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb or xdotool).
set -u
name=$1 clock=$2 probe=$3 silent_x=${4:-}

. "$(dirname "$0")/x_common.sh"

# The clock started, and its picture shown.
start_drawn() {
  start_clock "$@"
  "$probe" wait-drawn 8000 >/dev/null || fail "the picture never showed"
}

# A display that takes the connection and never answers; DISPLAY names it.
start_silent_x() {
  [ -x "$silent_x" ] || fail "no silent X server: '$silent_x'"
  "$silent_x" >"$work/silent" &
  pids+=("$!")
  for _ in $(seq 200); do [ -s "$work/silent" ] && break; sleep 0.01; done
  [ -s "$work/silent" ] || fail "the silent X server did not start"
  DISPLAY=":$(cat "$work/silent")"
  export DISPLAY
  unset WAYLAND_DISPLAY
}

# At 1280 x 1024 the picture is at scale 2, 32 rows down: a sky pixel, and
# the left half of the picture, where no hand ever passes.
sky_x=200 sky_y=72
left_part="0 32 800 960"

case "$name" in
  key)
    start_x
    start_drawn
    t0=$(now_ms)
    xdotool key a
    expect_end 0 1500 "$t0" "a key"
    expect_quiet
    ;;

  typed_symbol)
    # A symbol the keymap lacks, typed by a program that binds it to a
    # spare key code for the moment (as xdotool and auto-typers do): the
    # clock reads the changed map, and the key is a keystroke.
    start_x
    start_drawn
    t0=$(now_ms)
    # xdotool puts the map back a moment after the key (half its delay): a
    # client reads the symbol when it reads the key, as xterm does, so the
    # delay is made long enough for a machine under load.
    LC_ALL=C.UTF-8 xdotool type --delay 400 'é'
    expect_end 0 2000 "$t0" "xdotool type 'é'"
    expect_quiet
    ;;

  ctrl_alone)
    start_x
    start_drawn
    xdotool keydown ctrl
    steps=$("$probe" changes $sky_x $sky_y 500)
    xdotool keyup ctrl
    [ "$steps" -ge 2 ] || fail "holding Ctrl changed the sky $steps times in 500 ms"
    wait_end 1500 "$(now_ms)"
    [ "$rc" = running ] || fail "Ctrl alone ended the clock (exit code $rc)"
    steps=$("$probe" changes $sky_x $sky_y 300)
    [ "$steps" -eq 0 ] || fail "the theme went on changing after Ctrl was released"
    t0=$(now_ms)
    xdotool key ctrl+c
    expect_end 0 1500 "$t0" "Ctrl+C"
    expect_quiet
    ;;

  close_window)
    start_x
    start_drawn
    t0=$(now_ms)
    "$probe" close || fail "no window to close"
    expect_end 0 1500 "$t0" "closing the window"
    expect_quiet
    ;;

  destroyed)
    # Another program destroys the clock's window: one line of the clock's
    # own says so, not Xlib's report of the error, and the run fails.
    start_x
    start_drawn
    window=$("$probe" wait-drawn 1000)
    t0=$(now_ms)
    "$probe" destroy "$window"
    expect_end 1 1500 "$t0" "the window destroyed"
    [ -s "$work/out" ] && fail "deskclock printed: $(head -c 300 "$work/out")"
    [ "$(cat "$work/err")" = "deskclock: its window was destroyed by another program" ] ||
      fail "the window destroyed, deskclock said: $(head -c 400 "$work/err")"
    ;;

  signals)
    # At any moment of a second, the clock dies of the signal at once: a
    # shell sees 128 + n, not the 0 of a keystroke. SIGALRM, which the clock
    # uses for a timer of its own, still ends it as it always did.
    start_x
    for signal in TERM INT HUP TERM INT HUP ALRM; do
      start_drawn
      sleep "0.$((RANDOM % 10))"
      expect_signal_end "$signal" 300 "in the wait"
    done
    expect_quiet
    ;;

  signal_at_start)
    # Before the window, while connecting, while drawing the scene.
    start_x
    for delay in 0.01 0.03 0.06 0.1 0.15 0.25; do
      start_clock
      sleep "$delay"
      expect_signal_end TERM 300 "${delay} s after the start"
    done
    expect_quiet
    ;;

  signal_closing)
    # A signal that comes as the clock closes after a key is not lost: it
    # dies of it (on X11 at once, elsewhere once the window is closed). gdb
    # holds the clock where the closing starts and delivers SIGTERM there.
    need gdb
    start_x
    # shellcheck disable=SC2016  # gdb's own variables, for gdb to expand
    gdb -q -batch -ex 'handle SIGTERM nostop noprint pass' -ex 'tbreak CloseGraph' -ex run -ex 'signal SIGTERM' \
      -ex 'printf "exit %d, signal %d\n", $_isvoid($_exitcode) ? -1 : $_exitcode, $_isvoid($_exitsignal) ? -1 : $_exitsignal' \
      --args "$clock" >"$work/gdb" 2>&1 &
    gdb_pid=$!
    pids+=("$gdb_pid")
    "$probe" wait-drawn 8000 >/dev/null || fail "the picture never showed: $(grep -v '^\[' "$work/gdb" | head -c 300)"
    xdotool key a
    wait "$gdb_pid"
    # "Thread N hit Temporary breakpoint", or without the thread when the
    # clock has only one.
    grep -Eq 'Temporary breakpoint [0-9.]+, CloseGraph' "$work/gdb" ||
      fail "gdb never held the clock: $(head -c 300 "$work/gdb")"
    result=$(grep -E '^exit -?[0-9]+, signal -?[0-9]+$' "$work/gdb")
    [ "$result" = "exit -1, signal 15" ] || fail "SIGTERM while closing: ${result:-no result}, expected signal 15"
    ;;

  signal_connecting)
    # Waiting for a display that never answers.
    start_silent_x
    for signal in TERM INT HUP; do
      start_clock
      sleep 0.3
      expect_signal_end "$signal" 300 "while connecting"
    done
    expect_quiet
    ;;

  silent_display)
    # A display that never answers counts as none after 10 seconds: exit 1,
    # silently, like any display that cannot be opened.
    start_silent_x
    t0=$(now_ms)
    start_clock
    expect_end 1 12000 "$t0" "a display that never answers"
    [ "$elapsed" -ge 9500 ] || fail "gave up on the display after ${elapsed} ms, not 10 s"
    expect_quiet
    ;;
  visuals)
    # Every display shows the picture in all its colours, or the clock ends
    # with exit code 1 and no window: 8 bits cannot show every theme's shades,
    # 15, 16 and 30 (ten bits a channel) can.
    for screen in 1024x768x8:1 1280x1024x15:0 1280x1024x16:0 1280x1024x30:0; do
      start_x "${screen%:*}"
      if [ "${screen#*:}" = 1 ]; then
        t0=$(now_ms)
        start_clock
        expect_end 1 5000 "$t0" "a ${screen%:*} display"
      else
        start_drawn
        t0=$(now_ms)
        xdotool key a
        expect_end 0 1500 "$t0" "a key on a ${screen%:*} display"
      fi
      expect_quiet
      kill -KILL "$xvfb"
    done
    ;;

  no_display)
    # Nothing to connect to, and no runtime directory either (libwayland
    # complains of that on stderr when it may).
    rm -f "$work/rc"
    (env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$clock" >"$work/out" 2>"$work/err"
     echo $? >"$work/rc") &
    pids+=("$!")
    expect_end 1 5000 "$(now_ms)" "no display"
    expect_quiet
    ;;

  window_scale)
    start_x
    start_drawn --window --scale 2
    "$probe" check-picture 2 >"$work/check" || fail "--window --scale 2: $(cat "$work/check")"
    # A resized window shows the largest whole scale that fits, centred.
    xdotool search --class deskclock windowsize 1000 700
    sleep 0.5
    "$probe" check-picture 1 >"$work/check" || fail "after a resize: $(cat "$work/check")"
    ;;

  window_frame)
    # --window --scale 2 must fit the usable area frame and all. A 1280 x 960
    # window fits 1280 x 1024 exactly without a window manager, and a
    # 1300 x 1024 one inside openbox's frame; 1300 x 980 leaves no room for
    # the frame, which is refused as the largest that fits is named.
    for row in none:1280x1024x24:0 openbox:1300x1024x24:0 openbox:1300x980x24:2; do
      IFS=: read -r wm screen code <<<"$row"
      start_x "$screen"
      [ "$wm" = openbox ] && start_openbox
      if [ "$code" = 0 ]; then
        start_drawn --window --scale 2
        "$probe" check-picture 2 >"$work/check" || fail "$screen, $wm: $(cat "$work/check")"
        t0=$(now_ms)
        "$probe" close || fail "no window to close"
        expect_end 0 1500 "$t0" "closing the window on $screen, $wm"
        expect_quiet
      else
        t0=$(now_ms)
        start_clock --window --scale 2
        expect_end 2 5000 "$t0" "--window --scale 2 on $screen, $wm"
        grep -q "at most 1 fits this screen with the window's frame" "$work/err" ||
          fail "no message naming the largest scale: $(head -c 300 "$work/err")"
      fi
      kill -KILL "${pids[@]}" 2>/dev/null
      wait 2>/dev/null
    done
    ;;

  cover)
    start_x
    start_drawn
    # shellcheck disable=SC2086
    "$probe" snap $left_part "$work/before" || fail "no screenshot"
    "$probe" cover 100 100 400 300 300 &
    sleep 0.15
    # shellcheck disable=SC2086
    covered=$("$probe" diff $left_part "$work/before")
    wait $!
    sleep 0.3
    # shellcheck disable=SC2086
    after=$("$probe" diff $left_part "$work/before")
    [ "$covered" -gt 0 ] || fail "the cover did not show"
    [ "$after" -eq 0 ] || fail "$after pixels differ after the cover went away"
    ;;

  focus_loss)
    # Ctrl held with the focus steps the theme; then the focus moves away and
    # the release goes elsewhere. Each step is seen to happen, so the final
    # "no more steps" cannot pass because Ctrl or the move never arrived.
    start_x
    start_drawn
    clock_window=$("$probe" wait-drawn 1000)
    xdotool search --class deskclock windowfocus --sync
    focus=$("$probe" focus)
    [ "$focus" = "$clock_window" ] || fail "the focus is on $focus, not on the clock ($clock_window)"
    xdotool keydown ctrl
    steps=$("$probe" changes $sky_x $sky_y 400)
    [ "$steps" -ge 2 ] || fail "holding Ctrl with the focus changed the sky $steps times in 400 ms"
    "$probe" steal-focus 1500 >"$work/focus" &
    thief=$!
    for _ in $(seq 100); do [ -s "$work/focus" ] && break; sleep 0.01; done
    read -r _ thief_window <"$work/focus" || fail "the other window never took the focus"
    focus=$("$probe" focus)
    [ "$focus" = "$thief_window" ] || fail "the focus is on $focus, not on the other window ($thief_window)"
    xdotool keyup ctrl  # goes to the other window
    sleep 0.1
    steps=$("$probe" changes $sky_x $sky_y 400)
    [ "$steps" -eq 0 ] || fail "Ctrl stayed held after the focus went: $steps theme steps"
    wait "$thief"
    ;;

  window_properties)
    # What a desktop reads of the window: the icons (_NET_WM_ICON: width,
    # height, then ARGB pixels, each size the desktop icons come in), for
    # taskbars that do not match it to the desktop entry; the class that
    # lets those that do find it, as the entry's StartupWMClass names it;
    # the entry's name as the title; the process; and the command line, for
    # a session manager.
    need xprop
    start_x
    start_drawn --window --scale 1
    window=$(xdotool search --sync --limit 1 --classname '^deskclock$' 2>/dev/null | head -n1)
    [ -n "$window" ] || fail "no deskclock window"
    icon=$(xprop -len 1000000 -id "$window" -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON | tr -d ',' | sed 's/^_NET_WM_ICON //')
    read -r -a numbers <<<"$icon"
    sizes=() at=0
    while [ "$at" -lt ${#numbers[@]} ]; do
      w=${numbers[$at]} h=${numbers[$((at + 1))]:-0}
      { [ "$w" = "$h" ] && [ "$w" -gt 0 ]; } || fail "icon $((${#sizes[@]} + 1)) is ${w} x ${h}"
      [ $((at + 2 + w * h)) -le ${#numbers[@]} ] || fail "icon of $w pixels cut short"
      # Opaque, dark red in the corner, and more colours than that.
      printf -v corner '%08x' "${numbers[$((at + 2))]}"
      [ "$corner" = ff6d0000 ] || fail "the $w pixel icon's corner is $corner, expected opaque dark red ff6d0000"
      [ "$(printf '%s\n' "${numbers[@]:$((at + 2)):$((w * h))}" | sort -u | wc -l)" -ge 4 ] ||
        fail "the $w pixel icon has too few colours"
      sizes+=("$w")
      at=$((at + 2 + w * h))
    done
    [ "${sizes[*]}" = "16 24 32 48 64 128 256" ] || fail "icons of ${sizes[*]} pixels"
    entry=$(dirname "$0")/../../data/io.github.deskclock.deskclock.desktop
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    name=$(sed -n 's/^Name=//p' "$entry" | head -n 1)
    [ "$class" = Deskclock ] || fail "the desktop entry's StartupWMClass is '$class'"
    xprop -id "$window" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"deskclock\", \"$class\"" ||
      fail "window class: $(xprop -id "$window" WM_CLASS)"
    xprop -id "$window" _NET_WM_NAME | grep -qx "_NET_WM_NAME(UTF8_STRING) = \"$name\"" ||
      fail "window name: $(xprop -id "$window" _NET_WM_NAME), the entry's is '$name'"
    xprop -id "$window" _NET_WM_PID | grep -qx "_NET_WM_PID(CARDINAL) = $clock_pid" ||
      fail "window process: $(xprop -id "$window" _NET_WM_PID), the clock is $clock_pid"
    xprop -id "$window" WM_COMMAND | grep -qxF "WM_COMMAND(STRING) = { \"$clock\", \"--window\", \"--scale\", \"1\" }" ||
      fail "window command: $(xprop -id "$window" WM_COMMAND)"
    xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW || fail "protocols: $(xprop -id "$window" WM_PROTOCOLS)"
    ;;

  server_gone)
    start_x
    start_drawn
    t0=$(now_ms)
    kill -KILL "$xvfb"
    wait_end 1000 "$t0"
    [ "$rc" != running ] || fail "still running 1 s after the X server went"
    # 1, as for a display that could not be opened; a crash (139) is no end.
    [ "$rc" = 1 ] || fail "exit code $rc after the X server went, not 1"
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
