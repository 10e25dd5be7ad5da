#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# years_e2e.sh CASE NATIVE_CLOCK SCREEN_CHECK - a live cross-built clock
# (DESKCLOCK_LIVE: qemu-user, its options and the target's program) full
# screen in its own 640 x 480 Xvfb, running over the moments a 32-bit
# time_t gets wrong; each second it shows is read back and must equal this
# machine's snapshot of it, and a key then ends it with 0.
#   new_year_2038  from 2037-12-31 23:59:57 into 2038
#   wrap_2038      in UTC from 2038-01-19 03:14:05 over 2^31 seconds
#   year_2040      started in 2040, which a 32-bit time_t cannot name
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool, xwd or convert).
set -u
name=$1 clock=$2 check=$3

. "$(dirname "$0")/../e2e/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ]; then echo "FAIL: $clock or $check is missing"; exit 1; fi
[ -n "${DESKCLOCK_LIVE:-}" ] || fail "DESKCLOCK_LIVE names no clock to run"
for tool in Xvfb xdotool xwd convert; do need "$tool"; done

# Until the screen shows snapshot FIRST (seconds after the start) or a
# later one, for up to MS from now; fails saying WHAT was expected.
await_from() {  # FIRST MS WHAT
  local deadline=$(($(now_ms) + $2))
  while :; do
    await_shown $((deadline - $(now_ms))) "$(now_ms)" shoot same || fail "$3: not shown ($(cat "$work/why"))"
    [ "$matched" -ge "$1" ] && return 0
    sleep 0.2
  done
}

case "$name" in
  new_year_2038) start=("2037-12-31 23:59:57") first=3 what="2038-01-01 00:00:00 or later" ;;
  wrap_2038)
    export TZ=UTC
    start=("2038-01-19 03:14:05") first=3 what="2038-01-19 03:14:08 UTC or later"
    ;;
  year_2040) start=("2040-06-01 12:00:00") first=0 what="2040-06-01 12:00:00 or later" ;;
  *) fail "no such case: $name" ;;
esac

start_x 640x480x24
snapshots_from "${start[0]}"
start_clock --at "${start[0]}"
await_from "$first" 20000 "$what"
echo "the screen equals the snapshot of $matched s after ${start[0]}"
end_clock
echo "passed: $name"
exit 0
