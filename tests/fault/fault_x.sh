#!/usr/bin/env bash
# fault_x.sh CASE DESKCLOCK SCREEN_CHECK - the running clock through faults,
# in its own 640 x 480 Xvfb. The clock's time comes from libfaketime, as an
# offset from the real clock that the test rewrites while the clock runs; its
# picture is read back from the X server at the middle of a second and held
# against a --snapshot of that second.
#   suspend         stopped (SIGSTOP) while its clock moves on 70 s, as after
#                   a suspend: both its clocks jump; resumed, it must catch up
#   suspend_real    stopped for 70 real seconds and resumed
#   clock_forward   the system clock set forward by minutes
#   clock_back      the system clock set back by an hour
#   midnight        the clock set to the end of the day, then running on over
#                   midnight into the next date
#   midnight_back   the clock set back over midnight, to the day before
#   server_gone     the X server killed while Ctrl is held: the clock ends
#                   within a second with a non-zero code
# "Right" means within 1.5 s of the fault. Exit 0: passed, 1: failed, 77:
# skipped (no Xvfb, xdotool, xwd, convert or libfaketime).
set -u
name=$1 clock=$2 check=$3

. "$(dirname "$0")/../e2e/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ]; then fail "$clock or $check is missing"; fi
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
faketime=
for lib in ${FAKETIME_LIB:-} /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
  /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
  [ -f "$lib" ] && { faketime=$lib; break; }
done
[ -n "$faketime" ] || { echo "skipped: libfaketime is not installed"; exit 77; }

export TZ=UTC  # the clock's local time and --at's are the same
now_ns() { date +%s%N; }
sleep_until_ns() {
  local left=$(($1 - $(now_ns)))
  [ "$left" -gt 0 ] && sleep "$(printf '%d.%09d' $((left / 1000000000)) $((left % 1000000000)))"
  return 0
}
moment() { date -u -d "@$1" '+%Y-%m-%d %H:%M:%S'; }
epoch() { date -u -d "$1" +%s; }

# The clock's time: the real time plus a whole number of seconds, so that
# its seconds begin when the real ones do.
offset=0
set_clock() {  # EPOCH: the clock reads EPOCH and a fraction now
  offset=$(($1 - $(date +%s)))
  printf '%+d\n' "$offset" >"$work/clock.new" && mv "$work/clock.new" "$work/clock"
}
clock_now() { echo $(($(date +%s) + offset)); }

start_x 640x480x24

start_faked() {  # MONOTONIC(fake|real) ARGS...: under libfaketime, reading $work/clock each time
  local monotonic=$1 dont=1
  shift
  [ "$monotonic" = fake ] && dont=0
  start_clock LD_PRELOAD="$faketime" FAKETIME_TIMESTAMP_FILE="$work/clock" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=$dont "$@"
}
running() { kill -0 "$clock_pid" 2>/dev/null; }

# The screen read back as shoot does, and the first and last of the
# clock's seconds it may show. The X server hands the picture out at some
# moment while xwd runs, and on a loaded machine xwd may start late, even
# past the next second: the shot is held against the seconds of that whole
# span. From half a second into a second on, the clock shows that second;
# before, it may still show the one before. A shot that starts at the
# middle of a second and is done before its end has the one second.
shoot_timed() {
  local t0 t1
  t0=$(now_ns)
  xwd -silent -root >"$work/shot.xwd" 2>/dev/null || return 1
  t1=$(now_ns)
  convert "xwd:$work/shot.xwd" -depth 8 "rgb:$work/shot.rgb" || return 1
  first=$(((t0 - 500000000) / 1000000000 + offset)) last=$((t1 / 1000000000 + offset))
}

# Whether the shot shows the picture of one of the seconds it may show;
# prints that second when it does.
shot_right() {
  local s
  for s in $(seq "$first" "$last"); do
    snapshot "$s"
    "$check" same "$work/snap-$s.png" "$work/shot.rgb" >"$work/verdict" && { echo "$s"; return 0; }
  done
  return 1
}

# Reads the screen at the middle of the next second that begins at least
# half a second after $1 (so by 1.5 s after it) and compares it with the
# snapshot of the second the clock reads then.
picture_right_after() {  # EVENT_NS WHAT
  local at=$(($1 + 500000000))
  local mid=$(((at / 1000000000) * 1000000000 + 500000000))
  [ "$mid" -lt "$at" ] && mid=$((mid + 1000000000))
  sleep_until_ns "$mid"
  shoot_timed || fail "$2: no screenshot"
  running || fail "$2: the clock ended (code $(cat "$work/rc" 2>/dev/null))"
  local shown
  shown=$(shot_right) && {
    echo "$2: the screen is the picture of $(moment "$shown")"
    [ "$first" = "$last" ] || echo "  (the shot took from $(moment "$first") into $(moment "$last"))"
    return 0
  }
  local second=$first verdict
  verdict=$(cat "$work/verdict")
  # Say what it shows instead: a second before or after, or nothing known.
  local s
  for s in $((second - 1)) $((last + 1)) $((second - 70)) $((second - 60)); do
    snapshot "$s"
    "$check" same "$work/snap-$s.png" "$work/shot.rgb" >/dev/null &&
      fail "$2: at $(moment "$second") the screen shows $(moment "$s")"
  done
  fail "$2: at $(moment "$second") the screen is not its picture ($verdict)"
}
snapshot() {
  [ -f "$work/snap-$1.png" ] || "$clock" --snapshot "$work/snap-$1.png" --at "$(moment "$1")" >/dev/null ||
    fail "--snapshot --at $(moment "$1")"
}

# Starts the clock at $2 and waits until its picture is right: within 30 s,
# as a start on a loaded machine may take seconds.
start_at() {  # MONOTONIC MOMENT [ARGS...]
  local monotonic=$1 start
  start=$(epoch "$2")
  shift 2
  set_clock "$start"
  start_faked "$monotonic" "$@"
  local deadline=$(($(now_ns) + 30000000000))
  while [ "$(now_ns)" -lt "$deadline" ]; do
    sleep_until_ns $((($(now_ns) / 1000000000 + 1) * 1000000000 + 500000000))
    shoot_timed && shot_right >/dev/null && return 0
    running || fail "the clock ended at start-up"
  done
  fail "the clock's first picture never equalled its snapshot"
}

case "$name" in
  suspend)
    start_at fake "2025-03-05 14:09:40"
    kill -STOP "$clock_pid"
    set_clock $(($(clock_now) + 70))
    sleep 1
    kill -CONT "$clock_pid"
    t=$(now_ns)
    picture_right_after "$t" "resumed after 70 s"
    picture_right_after $((t + 1000000000)) "a second later"
    ;;

  suspend_real)
    start_at real "2025-03-05 14:09:40"
    kill -STOP "$clock_pid"
    sleep 70
    kill -CONT "$clock_pid"
    t=$(now_ns)
    picture_right_after "$t" "resumed after 70 s"
    picture_right_after $((t + 1000000000)) "a second later"
    ;;

  clock_forward)
    start_at real "2025-03-05 14:09:40"
    set_clock $(($(clock_now) + 17 * 60 + 23))
    t=$(now_ns)
    picture_right_after "$t" "set forward 17 min 23 s"
    picture_right_after $((t + 1000000000)) "a second later"
    ;;

  clock_back)
    start_at real "2025-03-05 14:09:40"
    set_clock $(($(clock_now) - 3600))
    t=$(now_ns)
    picture_right_after "$t" "set back an hour"
    picture_right_after $((t + 1000000000)) "a second later"
    ;;

  midnight)
    start_at real "2025-03-05 14:09:40"
    set_clock "$(epoch "2025-03-05 23:59:58")"
    t=$(now_ns)
    picture_right_after "$t" "set to the end of the day"
    # Running on: the clock's midnight is when its real second begins.
    midnight=$(epoch "2025-03-06 00:00:00")
    picture_right_after $(((midnight - offset) * 1000000000)) "over midnight"
    picture_right_after $(((midnight - offset + 1) * 1000000000)) "a second into the new day"
    ;;

  midnight_back)
    start_at real "2025-03-06 00:00:03"
    set_clock "$(epoch "2025-03-05 23:58:40")"
    t=$(now_ns)
    picture_right_after "$t" "set back over midnight"
    picture_right_after $((t + 1000000000)) "a second later"
    ;;

  server_gone)
    start_at real "2025-03-05 14:09:40" --window
    xdotool search --class deskclock windowfocus --sync >/dev/null 2>&1
    xdotool keydown ctrl
    sleep 0.3
    t=$(now_ns)
    kill -KILL "$xvfb"
    while kill -0 "$xvfb" 2>/dev/null; do sleep 0.005; done  # gone, and its socket with it
    deadline=$((t + 1000000000))
    while running && [ "$(now_ns)" -lt "$deadline" ]; do sleep 0.01; done
    running && fail "still running 1 s after the X server went, with Ctrl held"
    wait_end 1000 "$(now_ms)"
    # The screen gone is a failed run, 1, as the README says: not a crash
    # (139) or a signal, nor a clean 0.
    [ "$rc" = 1 ] || fail "exit code $rc after the X server went, not 1"
    echo "the X server gone with Ctrl held: ended after $((($(now_ns) - t) / 1000000)) ms, code $rc"
    ;;

  *) fail "no such case: $name" ;;
esac
echo "passed: $name"
exit 0
