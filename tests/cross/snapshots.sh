#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# snapshots.sh NATIVE_CLOCK COMMAND... - the cross-built clock (COMMAND:
# qemu-user, its options and the target's program) draws every moment of a
# table, in each theme and zone, byte for byte as this machine's clock does,
# and says the same where it refuses one: dates past 2038 and to 9999 on a
# 32-bit target included. A snapshot is drawn from the moment's fields; a
# live run counts on from the moment in the local zone, which a 32-bit
# time_t cannot hold past 2038: so each moment is also given to a live
# command line with no display to open, which must end as this machine's
# does (1: no display; 2: no such moment in the zone).
# Exit 0: passed, 1: failed, 77: skipped (no time zone data).
set -u
native=$1
shift
cross=("$@")
[ -x "$native" ] || { echo "FAIL: $native is missing"; exit 1; }
[ -e /usr/share/zoneinfo/Europe/Berlin ] || { echo "skipped: no time zone data (tzdata)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty"  # the live runs' standard input: no terminal

# moment | theme | zone
cases=(
  "2025-06-21 10:08:36|red|UTC"
  "2000-02-29 23:59:59|blue|Europe/Berlin"          # a leap day's last second
  "2037-12-31 23:59:59|magenta|America/New_York"
  "2038-01-19 03:14:07|grey|UTC"                    # the last second a 32-bit time_t holds
  "2038-01-19 03:14:08|red|UTC"                     # and the first it cannot
  "2040-06-01 12:00:00|blue|Asia/Kolkata"
  "2106-02-07 06:28:16|magenta|UTC"                 # past an unsigned 32-bit count too
  "9999-12-31 23:59:59|grey|Pacific/Kiritimati"     # the last moment --at takes
  "1901-12-13 20:45:51|red|UTC"                     # before a 32-bit time_t's first second
  "1970-01-01 00:00:00|blue|Australia/Lord_Howe"    # a half-hour daylight saving
  "2024-10-27 02:30:00|magenta|Europe/Berlin"       # an hour that comes twice
  "2024-03-31 02:30:00|grey|Europe/Berlin"          # an hour that never comes
  "2025-13-01 00:00:00|red|UTC"                     # no such month: refused alike
)
failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r moment theme zone <<<"$c"
  for who in native cross; do
    if [ $who = native ]; then run=("$native"); else run=("${cross[@]}"); fi
    TZ=$zone "${run[@]}" --snapshot - --at "$moment" --theme "$theme" >"$work/$who.png" 2>"$work/$who.err"
    echo $? >"$work/$who.rc"
  done
  for who in native cross; do
    if [ $who = native ]; then run=("$native"); else run=("${cross[@]}"); fi
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/none" SDL_VIDEODRIVER=none TZ="$zone" \
      "${run[@]}" --at "$moment" --theme "$theme" <"$work/empty" >"$work/$who.live" 2>&1
    echo $? >>"$work/$who.live"
  done
  if ! cmp -s "$work/native.png" "$work/cross.png" || ! cmp -s "$work/native.err" "$work/cross.err" ||
    ! cmp -s "$work/native.rc" "$work/cross.rc" || ! cmp -s "$work/native.live" "$work/cross.live"; then
    echo "FAIL: $moment, $theme, $zone: exit $(cat "$work/cross.rc") ($(head -c 200 "$work/cross.err")," \
      "$(wc -c <"$work/cross.png") bytes), here exit $(cat "$work/native.rc") ($(head -c 200 "$work/native.err")," \
      "$(wc -c <"$work/native.png") bytes); live: $(tr '\n' ' ' <"$work/cross.live"), here $(tr '\n' ' ' <"$work/native.live")"
    failed=1
  else
    echo "same: $moment, $theme, $zone (exit $(cat "$work/native.rc"), $(wc -c <"$work/native.png") bytes;" \
      "live: exit $(tail -n 1 "$work/native.live"))"
  fi
done
[ $failed = 0 ] && echo "passed: ${#cases[@]} moments"
exit $failed
