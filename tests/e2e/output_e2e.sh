#!/usr/bin/env bash
# output_e2e.sh DESKCLOCK - what the real program does when its standard
# output cannot take what it writes: --help and --version exit 1 with a
# message, as GNU programs do (a pipe whose reader has gone ends them by
# SIGPIPE, silently, unless it is ignored), and --snapshot - reports the
# failure. No display is needed. Exit 0: passed, 1: failed.
set -u
clock=$1
[ -x "$clock" ] || { echo "FAIL: $clock is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Each case: what it is, the exit code and the message expected on standard
# error, then the command.
check() {
  local what=$1 code=$2 message=$3 rc
  shift 3
  rc=0
  "$@" 2>"$work/err" || rc=$?
  [ "$rc" = "$code" ] || fail "$what: exit $rc, not $code ($(cat "$work/err"))"
  [ "$(cat "$work/err")" = "$message" ] || fail "$what: said '$(cat "$work/err")', not '$message'"
}

: >"$work/read-only"
mkfifo "$work/pipe"
# Standard output given three ways that take no byte. The functions are
# called through check.
# shellcheck disable=SC2317
to_read_only() { "$@" 1<"$work/read-only"; }
# shellcheck disable=SC2317
to_closed() { "$@" 1>&-; }
# With standard input closed as well, the first two descriptors the program
# opens for itself would be 0 and 1, and what it means for standard output
# would go there instead.
# shellcheck disable=SC2317
to_closed_with_input() { "$@" 0<&- 1>&-; }
# A pipe whose reader has gone: with SIGPIPE ignored the write fails with
# EPIPE, which must be reported, not taken for success. The FIFO is held
# open for reading only while its writing end opens.
# shellcheck disable=SC2317,SC2094
to_broken_pipe() (
  trap '' PIPE
  exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-
  "$@" >&4
)

# The same pipe with SIGPIPE as it comes (`deskclock --help | true`): the
# signal ends the program silently, as it ends any Unix tool.
# shellcheck disable=SC2317,SC2094
to_gone_reader() (
  trap - PIPE
  exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-
  "$@" >&4
)
# A full disk: the kernel's full device, made here (as root only).
full=
mknod "$work/full" c 1 7 2>/dev/null && : 2>/dev/null >"$work/full" && full=$work/full
[ -n "$full" ] || echo "a full disk: left out (only root makes the device, and not on a nodev mount)"
# shellcheck disable=SC2317
to_full() { "$@" >"$full"; }

for flag in --help --version; do
  check "$flag to a pipe whose reader has gone" 141 "" to_gone_reader "$clock" "$flag"
  if [ -n "$full" ]; then
    check "$flag to a full disk" 1 "deskclock: write error: No space left on device" to_full "$clock" "$flag"
  fi
  check "$flag to a file open for reading only" 1 "deskclock: write error: Bad file descriptor" \
    to_read_only "$clock" "$flag"
  check "$flag to a closed standard output" 1 "deskclock: write error: Bad file descriptor" \
    to_closed "$clock" "$flag"
  check "$flag to a closed standard output, input closed too" 1 "deskclock: write error: Bad file descriptor" \
    to_closed_with_input "$clock" "$flag"
  check "$flag to a broken pipe" 1 "deskclock: write error: Broken pipe" to_broken_pipe "$clock" "$flag"
done
check "--snapshot - to a file open for reading only" 1 \
  "deskclock: cannot write the snapshot to standard output: Bad file descriptor" \
  to_read_only "$clock" --snapshot - --at '2025-06-21 10:08:36'
check "--snapshot - to a closed standard output, input closed too" 1 \
  "deskclock: cannot write the snapshot to standard output: Bad file descriptor" \
  to_closed_with_input "$clock" --snapshot - --at '2025-06-21 10:08:36'

# Written where it may be, the picture is the same as a file's.
"$clock" --snapshot "$work/file.png" --at '2025-06-21 10:08:36' || fail "--snapshot FILE"
"$clock" --snapshot - --at '2025-06-21 10:08:36' | cat >"$work/piped.png" || fail "--snapshot - | cat"
cmp -s "$work/file.png" "$work/piped.png" || fail "--snapshot - gave other bytes than --snapshot FILE"
[ -s "$work/read-only" ] && fail "something was written to a descriptor open for reading"

[ "$failed" = 0 ] && echo "passed"
exit "$failed"
