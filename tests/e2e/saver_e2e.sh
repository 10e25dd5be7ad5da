#!/usr/bin/env bash
# saver_e2e.sh CASE DESKCLOCK X_PROBE SCREEN_CHECK [SAVER_SCRIPT] - the
# clock as a screen saver, in its own Xvfb, drawing in windows it is given;
# every picture is read back and held against --snapshot of the same moment.
#   given_window  a plain window the test makes: the picture, the events the
#                 clock asks for, keys and clicks left alone, resizes (a
#                 preview pane among them), the window destroyed
#   preview       the settings program's preview: -root --window-id W draws
#                 in W
#   pane_changes  a preview pane shrunk, and the settings window around it
#                 moved half off the screen: each sends ConfigureNotify and
#                 no Expose, and the whole picture is painted again
#   sigterm       SIGTERM ends the clock at once, of that signal; the window
#                 stays as it was
#   root          -root draws on the root window, or in XSCREENSAVER_WINDOW
#   no_window     a window that does not exist: exit 1, silently
#   two_monitors  -root on Xorg's two monitors: a clock on each; one monitor
#                 switched off and on again, the pictures follow
#   xscreensaver  Debian's XScreenSaver, run as an unprivileged user, runs the
#                 clock through its hack link; -deactivate ends it within 2 s
#   settings_preview  xscreensaver-settings' preview pane shows the clock
#   xsecurelock   xsecurelock runs the clock through saver_deskclock (the
#                 script as installed); unlocking ends it within 2 s
#   xsecurelock_by_name  XSECURELOCK_SAVER=saver_deskclock finds the saver in
#                 xsecurelock's helper folder (a private mount namespace)
# Exit 0: passed, 1: failed, 77: skipped (a tool is missing).
# shellcheck source-path=SCRIPTDIR
set -u
name=$1 clock=$2 probe=$3 check=$4 saver_script=${5:-}

# shellcheck source=x_common.sh
. "$(dirname "$0")/x_common.sh"
for program in "$clock" "$probe" "$check"; do
  [ -x "$program" ] || fail "$program is missing"
done
for tool in xwd convert xwininfo; do need "$tool"; done

if [ "$name" = two_monitors ]; then
  need_xorg
  start_xorg  # 1024 x 768 at the left, 1280 x 1024 at its right
  screen_w=2304 screen_h=1024
else
  screen_w=1280 screen_h=1024
  start_x "${screen_w}x${screen_h}x24"
fi

snapshots_from "$at"

# Waits up to MS milliseconds for the clock to end; true when it did.
ended_within() {
  wait_end "$1" "$(now_ms)"
  [ "$rc" != running ]
}

# Whether a process still runs: one that has ended but waits for its parent
# to collect it (a saver's helper may be slow to) has ended.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Waits up to MS milliseconds for process PID to end; true when it did.
# Prints how long it took.
ends_within() {  # MS PID
  local t0
  t0=$(date +%s%N)
  while running "$2" && [ $(($(date +%s%N) - t0)) -lt $(($1 * 1000000)) ]; do sleep 0.01; done
  echo $((($(date +%s%N) - t0) / 1000000))
  ! running "$2"
}

# Within SECONDS the screen comes to show every AREA (X,Y,W,H) as one of
# the snapshots.
expect_shows() {  # WHAT SECONDS AREA...
  local what=$1 seconds=$2
  shift 2
  expect_shown "$what" $((seconds * 1000)) shoot placed "$screen_w" "$screen_h" "$@"
  echo "$what: the snapshot after $took ms"
}

# Debian's XScreenSaver with the clock as the one hack selected, after
# another hack's line, with the name the settings show: as the README has
# the user write it. The clock's line is "$hack OPTIONS"; saver runs a
# command as the daemon's user, in its home. XScreenSaver runs no hack as
# root: as root the test runs it as nobody, in a home of its own here, with
# the program reached as the package puts it, through the hack folder's link.
start_xscreensaver() {  # OPTIONS
  for tool in xscreensaver xscreensaver-command setpriv; do need "$tool"; done
  as_user=()
  if [ "$(id -u)" = 0 ]; then
    id nobody >/dev/null 2>&1 || { echo "skipped: no user nobody to run XScreenSaver as"; exit 77; }
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
  fi
  home=$work/home
  mkdir -p "$home/bin" "$home/libexec/xscreensaver"
  cp "$clock" "$home/bin/deskclock"
  ln -s ../../bin/deskclock "$home/libexec/xscreensaver/deskclock"
  hack=$home/libexec/xscreensaver/deskclock
  {
    echo "mode: one"
    echo "selected: 1"
    echo "timeout: 0:30:00"
    echo "lock: False"
    echo "fade: False"
    echo "unfade: False"
    echo "splash: False"
    echo "dpmsEnabled: False"
    printf '%s\n' "programs: maze -root \\n\\" "  \"Desk Clock\" $hack $1 \\n"
  } >"$home/.xscreensaver"
  chmod 755 "$work"
  [ "${#as_user[@]}" -gt 0 ] && chown -R nobody "$home"
  saver xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
  daemon=$!
  pids+=("$daemon")
  # The daemon answers once it has started: seconds on a machine busy
  # with builds, so it is given 30 while it lives.
  for _ in $(seq 300); do
    saver xscreensaver-command -time >/dev/null 2>&1 && return 0
    kill -0 "$daemon" 2>/dev/null || fail "XScreenSaver ended: $(tail -n 5 "$work/xscreensaver.log")"
    sleep 0.1
  done
  fail "XScreenSaver never answered: $(tail -n 5 "$work/xscreensaver.log")"
}
saver() { "${as_user[@]}" env HOME="$home" "$@"; }

# The first process on this test's display whose command line matches
# PATTERN (pgrep's extended regular expression), waited for up to 15 s: its
# id, or with -a its id and command line; nothing when none came. A test
# run beside this one (another build's) has its own savers on its own
# display, maybe with the same command line.
first_process() {  # PATTERN [-a]
  local found line
  for _ in $(seq 300); do
    found=
    while read -r line; do
      tr '\0' '\n' <"/proc/${line%% *}/environ" 2>/dev/null | grep -qxE "DISPLAY=${DISPLAY//./\\.}(\.[0-9]+)?" &&
        { found=$line; break; }
    done < <(pgrep -f ${2:+"$2"} "$1")
    [ -n "$found" ] && break
    sleep 0.05
  done
  echo "$found"
}

case "$name" in
  given_window)
    make_window 0 0 700 500
    start_clock --window-id "$window" --at "$at"
    expect_shows "a 700 x 500 window" 10 "0,0,700,500"
    # Structure and exposure, nothing more: input stays the window's owner's.
    masks=$("$probe" masks "$window")
    [ "$masks" = 0x28000 ] || fail "the clock asks for events $masks on the window, not StructureNotify | Exposure (0x28000)"

    xdotool mousemove 350 250 click 1 key a key ctrl+q key Escape
    sleep 1.2
    [ -s "$work/rc" ] && fail "keys or a click in the given window ended the clock"

    # Sizes a saver's window may take: a monitor at scale 2, one at scale 1
    # with a margin, a picture of its own size, and settings preview panes,
    # where it is scaled down.
    for size in 1280x1000 1000x900 640x480 320x240 200x150; do
      "$probe" resize "$window" "${size%x*}" "${size#*x}"
      expect_shows "resized to $size" 2 "0,0,${size%x*},${size#*x}"
    done

    "$probe" destroy "$window"
    ended_within 1500 || fail "the clock ran on after its window was destroyed"
    [ "$(cat "$work/rc")" = 0 ] || fail "the clock ended with code $(cat "$work/rc") when its window went"
    [ -s "$work/err" ] && fail "the clock said something when its window went"
    echo "the window destroyed: the clock ended silently with 0"
    ;;

  pane_changes)
    "$probe" make-pane 0 0 800 600 >"$work/pane" &
    holder=$!
    disown "$holder"
    pids+=("$holder")
    await_file "$work/pane" "$holder" || fail "no pane to give the clock"
    read -r pane settings <"$work/pane"
    start_clock --window-id "$pane" --at "$at"
    expect_shows "an 800 x 600 pane" 10 "0,0,800,600"
    "$probe" resize "$pane" 400 300
    expect_shows "the pane shrunk to 400 x 300" 2 "0,0,400,300"
    # The pane's part left on the screen takes the picture.
    "$probe" move "$settings" -200 0
    expect_shows "the settings window moved 200 pixels off the screen" 2 "0,0,200,300"
    ;;

  preview)
    # XScreenSaver's settings program previews an entry by running its
    # command with the pane's id added (xscreensaver-settings: "%s
    # --window-id 0x%X"): the clock draws in the pane, whatever -root and
    # the environment say, in the entry's theme.
    snapshots_from "$at" --theme blue
    make_window 300 200 320 240
    pane=$window
    make_window 900 700 200 150  # where -root would draw instead
    XSCREENSAVER_WINDOW=$window start_clock -root --theme blue --window-id "$(printf '0x%X' "$pane")" --at "$at"
    expect_shows "the preview pane" 10 "300,200,320,240"
    "$probe" destroy "$pane"
    ended_within 1500 || fail "the clock ran on after the pane was destroyed"
    [ "$(cat "$work/rc")" = 0 ] || fail "the clock ended with code $(cat "$work/rc") when the pane went"
    ;;

  sigterm)
    # At any moment of a second the clock dies of SIGTERM at once, well
    # before the 200 ms after which a timer ends a clock that nothing woke.
    make_window 100 100 800 600
    for _ in 1 2 3; do
      start_clock --window-id "$window" --at "$at"
      expect_shows "an 800 x 600 window" 10 "100,100,800,600"
      sleep "0.$((RANDOM % 10))"
      expect_signal_end TERM 150 "in the wait"
    done
    xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "the clock left its window unmapped"
    echo "the window is still mapped"
    ;;

  root)
    # Without XSCREENSAVER_WINDOW -root means the root window: 1280 x 1024
    # holds scale 2.
    start_clock -root --at "$at"
    expect_shows "the root window" 10 "0,0,$screen_w,$screen_h"
    kill -TERM "$clock_pid"
    ended_within 1000 || fail "SIGTERM did not end the clock"

    # With it, the window it names, in decimal as xsecurelock writes it.
    make_window 200 100 660 500
    XSCREENSAVER_WINDOW=$(printf '%d' "$window") start_clock -root --at "$at"
    expect_shows "XSCREENSAVER_WINDOW" 10 "200,100,660,500"
    ;;

  no_window)
    # Above any id this server hands out.
    for args in "--window-id 0x7fffffff" "--root"; do
      rm -f "$work/rc"
      # shellcheck disable=SC2086  # the words are meant to split
      XSCREENSAVER_WINDOW=2147483647 "$clock" $args >"$work/out" 2>"$work/err"
      rc=$?
      [ "$rc" = 1 ] || fail "$args on a missing window: exit $rc, not 1"
      [ -s "$work/out" ] || [ -s "$work/err" ] && fail "$args on a missing window printed something"
    done
    echo "a missing window: exit 1, silently"
    ;;

  two_monitors)
    left="0,0,1024,768" right="1024,0,1280,1024"
    start_clock -root --at "$at"
    expect_shows "two monitors" 10 "$left" "$right"
    # A monitor switched off: the screen shrinks to the one that is left.
    xrandr --output DUMMY1 --off || fail "xrandr could not switch the second monitor off"
    screen_w=1024 screen_h=768
    expect_shows "the second monitor off" 2 "$left"
    xrandr --output DUMMY1 --mode 1280x1024_60 --right-of DUMMY0 || fail "xrandr could not switch it on"
    screen_w=2304 screen_h=1024
    expect_shows "the second monitor on again" 2 "$left" "$right"
    ;;

  xscreensaver)
    start_xscreensaver "-root --at '$at'"
    saver xscreensaver-command -activate >"$work/command.log" 2>&1 ||
      fail "xscreensaver-command -activate failed: $(tail -n 3 "$work/command.log") $(tail -n 5 "$work/xscreensaver.log")"
    hack_pid=$(first_process "^$hack -root")
    [ -n "$hack_pid" ] || fail "XScreenSaver did not start the clock: $(tail -n 5 "$work/xscreensaver.log")"
    expect_shows "XScreenSaver's window" 10 "0,0,$screen_w,$screen_h"
    # The daemon takes -deactivate for the end of the blanking only once it
    # says the screen is blanked; before that it only starts its count
    # again, and the clock, shown already, would rightly run on.
    for _ in $(seq 100); do
      saver xscreensaver-command -time 2>/dev/null | grep -q ' blanked since' && break
      sleep 0.05
    done

    saver xscreensaver-command -deactivate >"$work/command.log" 2>&1 ||
      fail "xscreensaver-command -deactivate failed: $(tail -n 3 "$work/command.log") $(tail -n 5 "$work/xscreensaver.log")"
    took=$(ends_within 2000 "$hack_pid") ||
      fail "the clock still ran 2 s after -deactivate: $(tail -n 5 "$work/xscreensaver.log")"
    echo "-deactivate ended the clock after $took ms"
    saver xscreensaver-command -exit >/dev/null 2>&1
    ;;

  settings_preview)
    # Debian's real settings program: its preview pane runs the selected
    # entry's line with "--window-id" added, and the clock must draw there.
    need xscreensaver-settings
    start_xscreensaver "-root --theme blue --at '$at'"
    snapshots_from "$at" --theme blue
    saver xscreensaver-settings >"$work/settings.log" 2>&1 &
    pids+=("$!")
    line=$(first_process "^$hack -root --theme blue --at .* --window-id 0x" -a)
    [ -n "$line" ] || fail "xscreensaver-settings previewed no clock: $(tail -n 5 "$work/settings.log")"
    echo "the preview runs: ${line#* }"
    pane=${line##* --window-id }
    read -r x y w h < <(xwininfo -id "$pane" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
      /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
    [ -n "$h" ] || fail "no preview pane $pane"
    expect_shows "the settings' ${w} x ${h} preview pane" 10 "$x,$y,$w,$h"
    running "${line%% *}" || fail "the preview's clock has ended"
    ;;

  xsecurelock)
    need xsecurelock
    [ -f "$saver_script" ] || fail "no saver script: '$saver_script'"
    # The script as the package installs it, the program where it looks.
    mkdir -p "$work/bin" "$work/libexec/xsecurelock"
    cp "$clock" "$work/bin/deskclock"
    cp "$saver_script" "$work/libexec/xsecurelock/saver_deskclock"
    chmod 755 "$work/libexec/xsecurelock/saver_deskclock"
    # It runs the clock on the wall clock's time: snapshots from now on.
    snapshots_from "$(date '+%F %T')"
    XSECURELOCK_SAVER=$work/libexec/xsecurelock/saver_deskclock xsecurelock >"$work/xsecurelock.log" 2>&1 &
    locker=$!
    pids+=("$locker")
    hack_pid=$(first_process "^$work/libexec/xsecurelock/\.\./\.\./bin/deskclock -root")
    [ -n "$hack_pid" ] || fail "xsecurelock did not start the clock: $(tail -n 5 "$work/xsecurelock.log")"
    expect_shows "xsecurelock's window" 10 "0,0,$screen_w,$screen_h"
    # Unlocking as a session does when it ends the lock: SIGTERM to
    # xsecurelock, which sends its saver SIGTERM.
    kill -TERM "$locker"
    took=$(ends_within 2000 "$hack_pid") || fail "the clock still ran 2 s after xsecurelock was ended"
    echo "ending xsecurelock ended the clock after $took ms"
    ;;

  xsecurelock_by_name)
    # XSECURELOCK_SAVER=saver_deskclock, as the README says to start it:
    # xsecurelock finds the saver by name in its helper folder. The saver
    # and the program are put where the package puts them, in a private
    # mount namespace only; the machine's own folders stay as they are.
    need xsecurelock
    need unshare
    [ "$(id -u)" = 0 ] || { echo "skipped: a private mount namespace needs root"; exit 77; }
    [ -f "$saver_script" ] || fail "no saver script: '$saver_script'"
    helpers=$(dirname "$(command -v xsecurelock)")/../libexec/xsecurelock
    [ -d "$helpers" ] || { echo "skipped: no xsecurelock helper folder at $helpers"; exit 77; }
    mkdir -p "$work/bin" "$work/helpers"
    cp "$clock" "$work/bin/deskclock"
    cp -a "$helpers/." "$work/helpers/"
    install -m 755 "$saver_script" "$work/helpers/saver_deskclock"
    snapshots_from "$(date '+%F %T')"
    # shellcheck disable=SC2016  # expanded by the inner shell, from its arguments
    unshare -m --propagation private sh -c '
      mount -t overlay overlay -o "lowerdir=$1:/usr/bin" /usr/bin &&
        mount --bind "$2" "$3" &&
        XSECURELOCK_SAVER=saver_deskclock exec xsecurelock' sh "$work/bin" "$work/helpers" "$helpers" \
      >"$work/xsecurelock.log" 2>&1 &
    locker=$!  # unshare and sh exec: this is xsecurelock
    pids+=("$locker")
    hack_pid=$(first_process '^\./\.\./\.\./bin/deskclock -root')
    [ -n "$hack_pid" ] || fail "xsecurelock did not find saver_deskclock: $(tail -n 5 "$work/xsecurelock.log")"
    expect_shows "saver_deskclock by name" 10 "0,0,$screen_w,$screen_h"
    kill -TERM "$locker"
    took=$(ends_within 2000 "$hack_pid") || fail "the clock still ran 2 s after xsecurelock was ended"
    echo "ending xsecurelock ended the clock after $took ms"
    ;;

  *) fail "no case $name" ;;
esac
exit 0
