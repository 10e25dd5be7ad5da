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

# Waits for FILE to be written (not empty) while process PID lives, up to
# 30 s: on a loaded machine a start takes seconds. Fails (1) when the file
# stayed empty, at once when the process has gone.
await_file() {  # FILE PID
  for _ in $(seq 3000); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.01
  done
  [ -s "$1" ]
}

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
  await_file "$work/display" "$xvfb" || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

# A window manager that frames windows. It runs its start-up command once
# it manages windows: one mapped before then may never be mapped at all.
start_openbox() {
  need openbox
  rm -f "$work/openbox-ready"
  HOME=$work XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work \
    openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
  pids+=("$!")
  for _ in $(seq 500); do
    [ -e "$work/openbox-ready" ] && return 0
    sleep 0.02
  done
  fail "openbox did not start: $(head -c 300 "$work/openbox.log")"
}

# The clock's own window: prints its id once it is mapped, within 10 s;
# returns 1 when none came.
clock_window() {
  local id
  for _ in $(seq 400); do
    id=$(xdotool search --class deskclock 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.025
  done
  return 1
}

# A window of the test's own, made by the script's x_probe ($probe) as a
# screen saver makes one: $window, held by $holder until it is killed. Each
# window's id comes in a file of its own: with one file for all, a second
# call could read the first id still there, or the file just emptied by the
# new probe's redirection. The probe prints once the window is mapped: on a
# loaded machine that may take seconds, so it is waited for while the probe
# lives, up to 30 s.
windows=0
make_window() {  # X Y W H
  local file=$work/window$((windows += 1))
  "$probe" make-window "$@" >"$file" &
  holder=$!
  disown "$holder"  # its end is no job for this shell to report
  pids+=("$holder")
  await_file "$file" "$holder" || fail "no window to give the clock"
  # shellcheck disable=SC2034  # for the script that sources this
  window=$(cat "$file")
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

now_ms() { date +%s%3N; }

# The clock in the background: start_clock [NAME=VALUE...] [ARGS...]. The
# variables are set for the clock alone, after the words of the array
# clock_env, which go to env(1) first (clock_env=(-u DISPLAY): Wayland
# alone). $clock_pid is the clock's own process; what it prints goes to
# $work/out and $work/err, its exit code to $work/rc once it ends.
# DESKCLOCK_LIVE, when set, is the command that runs the live clock in place
# of $clock, in words: a cross build's qemu-user, its options and the
# target's program (tests/cross). Snapshots still come from $clock, this
# machine's.
# Worked out at each start, not once: a script may name another $clock for
# one start (clock=... start_clock), as the Windows tests do.
clock_env=()
start_clock() {
  local vars=() live_clock=("$clock")
  if [ -n "${DESKCLOCK_LIVE:-}" ]; then read -ra live_clock <<<"$DESKCLOCK_LIVE"; fi
  while [[ ${1:-} =~ ^[A-Za-z_][A-Za-z0-9_]*= ]]; do
    vars+=("$1")
    shift
  done
  rm -f "$work/rc" "$work/pid"
  # The clock runs in the foreground of the background subshell, as a
  # program started from a shell does: started in the background itself, it
  # would begin with SIGINT ignored. The inner subshell becomes the clock.
  ( (echo "$BASHPID" >"$work/pid" && exec env "${clock_env[@]}" "${vars[@]}" "${live_clock[@]}" "$@") \
    >"$work/out" 2>"$work/err"
    echo $? >"$work/rc") &
  pids+=("$!")
  # The subshell says its id at once, but a loaded machine may be slow to
  # run it: up to 30 s while it lives.
  for _ in $(seq 3000); do
    [ -s "$work/pid" ] && break
    kill -0 "$!" 2>/dev/null || break
    sleep 0.01
  done
  # shellcheck disable=SC2034  # for the script that sources this
  clock_pid=$(cat "$work/pid" 2>/dev/null) || fail "the clock did not start"
}

# Waits up to MS milliseconds for the clock to end; sets rc (its exit code,
# or "running") and elapsed (ms since SINCE_MS).
wait_end() {  # MS SINCE_MS
  local deadline=$(($(now_ms) + $1))
  while [ ! -s "$work/rc" ] && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.01; done
  elapsed=$(($(now_ms) - $2))
  rc=$(cat "$work/rc" 2>/dev/null || echo running)
}

# The clock ends with CODE within MS of SINCE_MS, or the test fails saying
# WHAT did not end it.
expect_end() {  # CODE MS SINCE_MS WHAT
  wait_end "$2" "$3"
  [ "$rc" = "$1" ] || fail "$4: exit code $rc after ${elapsed} ms, expected $1 within $2 ms"
  [ "$elapsed" -le "$2" ] || fail "$4: ended after ${elapsed} ms, expected within $2 ms"
}

# Sends the clock SIGNAL (TERM, INT, ...): it dies of it within MS, as the
# script's x_probe ($probe) times it right beside the kill, and a shell
# sees 128 + the signal's number; WHAT names the moment, for the failure.
# A shell polling for the end would time its own forks and sleeps too,
# which on a loaded machine take longer than the clock does.
expect_signal_end() {  # SIGNAL MS WHAT
  local number took
  number=$(kill -l "$1")
  took=$("$probe" end "$clock_pid" "$number" "$2") || fail "$3: SIG$1 did not end the clock within $2 ms"
  wait_end 10000 "$(now_ms)"  # the exit code, once the shell has it
  [ "$rc" = $((128 + number)) ] || fail "$3: exit code $rc after SIG$1, expected $((128 + number))"
  echo "$3: SIG$1 ended the clock after $took ms"
}

# The clock printed nothing.
expect_quiet() {
  [ -s "$work/out" ] && fail "deskclock printed: $(head -c 300 "$work/out")"
  [ -s "$work/err" ] && fail "deskclock printed on stderr: $(head -c 300 "$work/err")"
  return 0
}

# A key ends the clock with 0, and it printed nothing.
end_clock() {
  xdotool key a
  for _ in $(seq 300); do [ -s "$work/rc" ] && break; sleep 0.01; done
  [ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || fail "the clock did not end with code 0 after a key"
  expect_quiet
}

# The whole root window as raw RGB in $work/shot.rgb.
shoot() { shoot_crop ""; }

# A window of the X server (-root, the default, or -id ID) as raw RGB in
# $work/shot.rgb; with CROP (W x H + X + Y, as ImageMagick writes it), that
# part of it alone.
shoot_crop() {  # CROP [XWD_ARGS...]
  local crop=$1
  shift
  [ $# -gt 0 ] || set -- -root
  xwd -silent "$@" >"$work/shot.xwd" 2>/dev/null || return 1
  if [ -n "$crop" ]; then
    convert "xwd:$work/shot.xwd" -crop "$crop" +repage -depth 8 "rgb:$work/shot.rgb"
  else
    convert "xwd:$work/shot.xwd" -depth 8 "rgb:$work/shot.rgb"
  fi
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
# holds them (same, fitted, placed or found, with its ARGS): prints its
# number, the seconds after the moment, and leaves what screen_check said
# of it in $work/says. The one due next ($shown_next, when set) is tried
# first. None: returns 1, and $work/why says how the one due next (else the
# first) differs.
shown_snapshot() {  # KIND [ARGS...]
  local kind=$1 s
  shift
  for s in ${shown_next:-} $(seq 0 14); do
    if "$check" "$kind" "$work/snap$s.png" "$work/shot.rgb" "$@" >"$work/says" 2>/dev/null; then
      echo "$s"
      return 0
    fi
  done
  "$check" "$kind" "$work/snap${shown_next:-0}.png" "$work/shot.rgb" "$@" >"$work/why" 2>&1
  return 1
}

# The words given, each run of one word written once, with its count:
# "2 2 2 - -" is "2 (x3) - (x2)".
runs() {  # WORDS
  # shellcheck disable=SC2086  # one word each
  printf '%s\n' $1 | uniq -c | awk '{ printf "%s%s", (NR > 1 ? " " : ""), $2; if ($1 > 1) printf " (x%d)", $1 }'
}

# Shoots the screen with SHOOT (a command that leaves $work/shot.rgb: shoot,
# shoot_wayland, ...) until it has shown two of the snapshots one second
# apart and in order, as `screen_check KIND ARGS` holds them: a clock, not
# a picture that stopped at one second. The first must come within MS
# milliseconds from SINCE_MS, the next within 2.5 s of that. Sets matched
# (the first one's number: seconds after the moment) and took (ms from
# SINCE_MS to the start of the first shot that showed a snapshot). Returns
# 1 when they did not come in time, or the clock ended first; $work/why
# then says why, with the seconds each shot showed ("-" for none).
await_shown() {  # MS SINCE_MS SHOOT KIND [ARGS...]
  local within=$1 since=$2 shooter=$3 started deadline s last='' seen=''
  shift 3
  matched='' took='' shown_next=''
  deadline=$((since + within))
  echo "no screenshot could be taken" >"$work/why"
  while :; do
    started=$(now_ms)
    if [ "$started" -gt "$deadline" ]; then
      if [ -n "$seen" ]; then
        s=${shown_next:-0}
        echo "the shots showed the seconds $(runs "$seen") after the moment, never two in a row;" \
          "the last against the snapshot of $s s: $("$check" "$1" "$work/snap$s.png" "$work/shot.rgb" "${@:2}" 2>&1 |
            head -c 300)" >"$work/why"
      fi
      return 1
    fi
    if [ -s "$work/rc" ]; then
      echo "the clock ended, with code $(cat "$work/rc")${seen:+, the shots having shown the seconds $(runs "$seen")}" >"$work/why"
      return 1
    fi
    "$shooter" || { sleep 0.05; continue; }
    if ! s=$(shown_snapshot "$@"); then
      seen="$seen -"
      continue
    fi
    seen="$seen $s"
    if [ -z "$took" ]; then
      took=$((started - since))
      [ $((started + 2500)) -le "$deadline" ] || deadline=$((started + 2500))
    fi
    if [ -n "$last" ] && [ "$s" -eq $((last + 1)) ]; then
      matched=$last
      break
    fi
    last=$s shown_next=$((s + 1))
  done
  shown_next=
}

# The same, failing the test with WHAT when nothing matched.
expect_shown() {  # WHAT MS SHOOT KIND [ARGS...]
  local what=$1 within=$2
  shift 2
  await_shown "$within" "$(now_ms)" "$@" || fail "$what: not shown within $within ms ($(cat "$work/why"))"
}

# Until the part X Y W H of a window (-root by default) shows one of the
# snapshots as the painter fits the picture into W x H, for up to 10 s.
expect_fitted() {  # X Y W H [XWD_ARGS...]
  local x=$1 y=$2 width=$3 height=$4
  shift 4
  fit_crop="${width}x${height}+${x}+${y}" fit_xwd=("$@")
  expect_shown "the ${width} x ${height} at ${x},${y}" 10000 fitted_shot fitted "$width" "$height"
  echo "the ${width} x ${height} at ${x},${y} shows the snapshot of $matched s after $at, fitted"
}
fitted_shot() { shoot_crop "$fit_crop" "${fit_xwd[@]}"; }
