# shellcheck shell=bash disable=SC2154  # clock, check: set by the script that sources this
# x_common.sh - sourced by the tests that run the clock in a real X server:
# a work folder of their own, its cleanup, fail, need and start_x; the clock
# started and ended; the screen read back and held against snapshots. The
# script names the program under test $clock and screen_check $check.

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do
    pkill -KILL -P "$p" 2>/dev/null  # a clock inside its subshell
    kill -CONT "$p" 2>/dev/null      # a clock a test has stopped
    kill -KILL "$p" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/err" ] && { echo "--- deskclock's stderr:"; cat "$work/err"; }
  exit 1
}
need() { command -v "$1" >/dev/null || { echo "skipped: $1 is not installed"; exit 77; }; }

# An X server of its own, on a display number it picks itself; $xvfb is its
# process, DISPLAY names it. -noreset: by default the server resets when its
# last client leaves, and drops a connection that is being made meanwhile,
# so that the clock started just before a screenshot (xwd: a client that
# comes and goes) could find no display.
start_x() {  # [SCREEN, default 1280x1024x24]
  need Xvfb
  need xdotool
  rm -f "$work/display"  # a test may start one after another
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  disown "$xvfb"  # its end is no job for this shell to report
  pids+=("$xvfb")
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.025; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

# Debian's Xorg with the dummy video driver, for two monitors; it is
# started as root.
need_xorg() {
  need Xorg
  need xrandr
  [ "$(id -u)" = 0 ] || { echo "skipped: Xorg with the dummy driver is started as root"; exit 77; }
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { echo "skipped: xserver-xorg-video-dummy is not installed"; exit 77; }
}

# An Xorg of its own: its configuration, log and display number in $work,
# nothing read from the machine's own configuration folders but Debian's
# quirks, no input devices, no TCP.
start_xorg() {
  mkdir -p "$work/xorg.conf.d"
  echo "# nothing beyond xorg.conf" >"$work/xorg.conf.d/00-none.conf"
  cat >"$work/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2304 1024
  EndSubSection
EndSection
CONF
  Xorg -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" -logfile "$work/xorg.log" -displayfd 3 \
    -noreset -nolisten tcp 3>"$work/display" >"$work/xorg.out" 2>&1 &
  xorg=$!
  disown "$xorg"
  pids+=("$xorg")
  for _ in $(seq 400); do [ -s "$work/display" ] && break; sleep 0.025; done
  [ -s "$work/display" ] || fail "Xorg did not start: $(tail -n 5 "$work/xorg.out")"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # The second monitor, 1280 x 1024 at 60 Hz (the VESA timing), right of the first.
  if ! xrandr --newmode 1280x1024_60 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync ||
    ! xrandr --addmode DUMMY1 1280x1024_60 ||
    ! xrandr --output DUMMY0 --mode 1024x768 --primary --output DUMMY1 --mode 1280x1024_60 --right-of DUMMY0; then
    fail "xrandr could not make two monitors"
  fi
  [ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "xrandr shows: $(xrandr --listmonitors)"
}

# A moment well inside a minute, so that only the second hand moves while a
# test looks.
# shellcheck disable=SC2034  # for the script that sources this
at="2025-06-21 10:08:20"

# The clock in the background, its code in $work/rc once it ends.
start_clock() {
  rm -f "$work/rc"
  ("$clock" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/rc") &
  pids+=("$!")
}

# A key ends the clock with 0, and it printed nothing.
end_clock() {
  xdotool key a
  for _ in $(seq 300); do [ -s "$work/rc" ] && break; sleep 0.01; done
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "the clock did not end with code 0 after a key"
  [ -s "$work/out" ] && fail "deskclock printed: $(head -c 300 "$work/out")"
  [ -s "$work/err" ] && fail "deskclock printed on stderr: $(head -c 300 "$work/err")"
  return 0
}

# The whole root window as raw RGB in $work/shot.rgb.
shoot() {
  xwd -root -silent >"$work/shot.xwd" && convert "xwd:$work/shot.xwd" -depth 8 "rgb:$work/shot.rgb"
}

# The snapshots of the 15 seconds from MOMENT in $work/snap0.png to
# snap14.png: the live clock started at MOMENT shows one of them by the time
# its picture is read back. ARGS go to each --snapshot.
snapshots_from() {  # 'YYYY-MM-DD HH:MM:SS' [ARGS...]
  local start=$1 moment s
  shift
  for s in $(seq 0 14); do
    moment=$(date -d "$start $s seconds" '+%F %T')
    "$clock" --snapshot "$work/snap$s.png" --at "$moment" "$@" || fail "--snapshot $moment"
  done
}

# Which of those snapshots $work/shot.rgb shows, as `screen_check KIND`
# holds them (same, fitted or placed, with its ARGS): prints its number, the
# seconds after the moment. None: returns 1, and $work/why says how the
# first one differs.
shown_snapshot() {  # KIND [ARGS...]
  local kind=$1 s
  shift
  for s in $(seq 0 14); do
    if "$check" "$kind" "$work/snap$s.png" "$work/shot.rgb" "$@" >/dev/null 2>&1; then
      echo "$s"
      return 0
    fi
  done
  "$check" "$kind" "$work/snap0.png" "$work/shot.rgb" "$@" >"$work/why" 2>&1
  return 1
}
