#!/usr/bin/env bash
# desktop_e2e.sh CASE DESKCLOCK SCREEN_CHECK - the live clock full screen in
# its own 640 x 480 Xvfb, as a desktop's changes reach it, read back and held
# against --snapshot pictures of the moments it must show.
#   zone_change  with TZ unset, a new zone bound over /etc/localtime (in a
#                mount namespace of the test's own, never the machine's
#                file) shows within 1.5 s: hands, day and date
#   repeated_hour  --at in the hour New York's clocks repeat is the later
#                reading: after 01:59:59 comes 02:00:00
#   past_9999    a clock that reaches the end of 9999 runs on, and a key
#                still ends it
#   no_display   no display answers: at a terminal one line says what was
#                tried and what to do; elsewhere exit 1 says it alone
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool, xwd, convert,
# time zone data, or no private mount namespace).
set -u
name=$1 clock=$2 check=$3

# The zone is changed only inside a mount namespace of the test's own:
# there a bind mount over /etc/localtime is seen by this test's processes
# alone, and goes when they end.
if [ "$name" = zone_change ] && [ -z "${DESKCLOCK_PRIVATE_MOUNTS:-}" ]; then
  for how in -m -rm; do
    if unshare "$how" --propagation private true 2>/dev/null; then
      DESKCLOCK_PRIVATE_MOUNTS=1 exec unshare "$how" --propagation private "$0" "$@"
    fi
  done
  echo "skipped: no private mount namespace here (unshare -m and -rm are not permitted)"
  exit 77
fi

. "$(dirname "$0")/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ]; then echo "FAIL: $clock or $check is missing"; exit 1; fi
for tool in Xvfb xdotool xwd convert; do need "$tool"; done

# Shoots until the screen shows one of the snapshots; fails after $1 ms
# (counted from $2) with what $3 says was expected. Sets matched and took
# (ms from $2 to the start of the matching screenshot).
await_snapshot() {  # MS SINCE WHAT
  await_shown "$1" "$2" shoot same || fail "$3: not shown within $1 ms ($(cat "$work/why"))"
}

case "$name" in
  zone_change)
    zones=/usr/share/zoneinfo
    if [ ! -f "$zones/Etc/UTC" ] || [ ! -f "$zones/Pacific/Kiritimati" ]; then
      echo "skipped: no time zone data in $zones (tzdata)"
      exit 77
    fi
    # Copies, so that what is bound is the test's own; Kiritimati is 14
    # hours ahead of UTC: another hour, another day, another date.
    cp "$zones/Etc/UTC" "$work/utc"
    cp "$zones/Pacific/Kiritimati" "$work/plus14"
    # A file that is the source of a mount cannot be removed: the mounts go
    # before the work folder does.
    trap 'umount -l /etc/localtime; umount -l /etc/localtime; cleanup' EXIT
    mount --bind "$work/utc" /etc/localtime || fail "cannot bind a zone over /etc/localtime"
    unset TZ
    start_x 640x480x24

    # 10:08:20 on Saturday 21 June in UTC is 00:08:20 on Sunday 22 June
    # in Kiritimati.
    snapshots_from "$at"
    start_clock --at "$at"
    await_snapshot 10000 "$(now_ms)" "the clock in UTC"
    echo "in UTC the screen equals the snapshot of $matched s after $at"

    snapshots_from "$(date -d "$at $matched seconds 14 hours" '+%F %T')"
    mounted=$(now_ms)
    mount --bind "$work/plus14" /etc/localtime || fail "cannot bind the new zone over /etc/localtime"
    await_snapshot 1500 "$mounted" "the new zone"
    echo "the new zone shows within $took ms: the snapshot of $matched s after 14 hours on"
    end_clock
    ;;

  repeated_hour)
    # New York's clocks go back at 02:00 EDT on 2 November 2025, and 01:00
    # to 02:00 comes twice: --at 01:59:57 is the later reading (EST), so
    # three seconds on the clock shows 02:00:00, not 01:00:00 again.
    [ -f /usr/share/zoneinfo/America/New_York ] || {
      echo "skipped: no time zone data for America/New_York (tzdata)"
      exit 77
    }
    start_x 640x480x24
    TZ=UTC0 snapshots_from "2025-11-02 01:59:57"
    start_clock TZ=America/New_York --at "2025-11-02 01:59:57"
    await_snapshot 10000 "$(now_ms)" "the clock from 01:59:57 in New York"
    until [ "$matched" -ge 3 ]; do
      await_shown 8000 "$(now_ms)" shoot same ||
        fail "02:00:00 and on did not follow 01:59:59 in New York ($(cat "$work/why"))"
    done
    echo "01:59:57 in New York's repeated hour runs on to 02:00:0$((matched - 3)) and on"
    end_clock
    ;;

  past_9999)
    # Over the end of 9999 into 10000: the clock runs on (the year in full,
    # which --snapshot cannot be asked for), and a key still ends it.
    start_x 640x480x24
    for s in 0 1 2 3; do
      "$clock" --snapshot "$work/snap$s.png" --at "9999-12-31 23:59:5$((6 + s))" || fail "--snapshot"
    done
    start_clock --at "9999-12-31 23:59:56"
    await_snapshot 8000 "$(now_ms)" "9999-12-31 23:59:56 to 59"
    sleep $((4 - matched)).2
    shoot || fail "no screenshot"
    for s in 0 1 2 3; do
      "$check" same "$work/snap$s.png" "$work/shot.rgb" >/dev/null 2>&1 &&
        fail "past the end of 9999 the clock still shows 9999-12-31 23:59:5$((6 + s))"
    done
    [ -s "$work/rc" ] && fail "the clock ended by itself with $(cat "$work/rc")"
    echo "the clock runs on past 9999-12-31 23:59:59"
    end_clock
    ;;

  no_display)
    # A display nobody answers on, no compositor, no console graphics here.
    n=29
    while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    need script
    mkdir -m 700 "$work/runtime"
    : >"$work/no-input"
    quiet_env=(env -u WAYLAND_DISPLAY -u DESKCLOCK_HOST DISPLAY=":$n" XDG_RUNTIME_DIR="$work/runtime")
    tried="X11 (DISPLAY=:$n) did not answer, there is no Wayland compositor and no console graphics (KMS)"
    expected="deskclock: no display: $tried; run it in a desktop session, or see --snapshot"
    # At a terminal (a pty of script's): one line that says what was tried
    # and what to do, and still exit status 1; --list-displays alike.
    for args in "" "--list-displays" "--window --scale 2"; do
      rc=0
      script -qec "${quiet_env[*]} '$clock' $args" "$work/typescript" >"$work/tty" <"$work/no-input" 2>&1 || rc=$?
      said=$(tr -d '\r' <"$work/tty")
      [ "$rc" = 1 ] || fail "deskclock $args at a terminal: exit $rc, not 1 ($said)"
      [ "$said" = "$expected" ] || fail "deskclock $args at a terminal said: '$said'"
    done
    echo "at a terminal: $expected"
    # Elsewhere (a script, a saver) it stays silent.
    rc=0
    "${quiet_env[@]}" "$clock" >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" = 1 ] || fail "with no terminal: exit $rc, not 1"
    [ -s "$work/out" ] || [ -s "$work/err" ] && fail "with no terminal it said: $(cat "$work/out" "$work/err")"
    echo "with no terminal: exit 1, silently"
    ;;

  *) fail "no such case: $name" ;;
esac
