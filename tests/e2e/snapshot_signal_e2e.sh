#!/usr/bin/env bash
# snapshot_signal_e2e.sh CASE DESKCLOCK - a stop signal while --snapshot
# writes its file, with every sync held up for 3 s by strace, as a slow disk
# would hold it. No display is needed.
#   sigterm, sigint  the signal abandons the write: the process dies of it
#                    before any sync returns, the old file is byte for byte
#                    as it was and no temporary file is left
#   ignored_hup      a SIGHUP the program was started with ignored (nohup)
#                    changes nothing: the picture is written, exit 0
#   at_rename        gdb holds the clock where it puts the new file in the
#                    old one's place (its first rename), and a SIGTERM comes
#                    then: the process dies of it, the old file stays byte
#                    for byte and nothing is left beside it
# Exit 0: passed, 1: failed, 77: skipped (no strace or gdb, or no ptrace).
set -u
name=$1 clock=$2
[ -x "$clock" ] || { echo "FAIL: $clock is missing"; exit 1; }
work=$(mktemp -d)
tracer=
cleanup() {
  [ -n "$tracer" ] && kill -KILL "$tracer" 2>"$work/why"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/trace" ] && sed 's/^/  trace: /' "$work/trace"
  exit 1
}
if [ "$name" = at_rename ]; then
  command -v gdb >"$work/where" || { echo "skipped: gdb is not installed (scripts/install-deps)"; exit 77; }
elif ! command -v strace >"$work/where"; then
  echo "skipped: strace is not installed (scripts/install-deps)"
  exit 77
elif ! strace -f -o "$work/probe" true 2>"$work/why" || [ ! -s "$work/probe" ]; then
  echo "skipped: strace cannot trace here: $(cat "$work/why")"
  exit 77
fi

mkdir "$work/pictures"
target=$work/pictures/shot.png
old="an older picture, which must stay as it is"
printf '%s' "$old" >"$target"
delay=3000000 # microseconds: every fsync and fdatasync waits this long to start

# Starts the snapshot under strace; leaves the clock's process id in $pid.
# A job in the background of a script starts with SIGINT and SIGQUIT
# ignored, which the clock would keep; env gives them back their default.
start_snapshot() {
  strace -f -o "$work/trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 \
    -e inject=fsync:delay_enter=$delay -e inject=fdatasync:delay_enter=$delay \
    env --default-signal=INT,QUIT "$clock" --snapshot "$target" --at '2025-06-21 10:08:36' 2>"$work/err" &
  tracer=$!
  # strace's child once it runs the clock: strace first forks short-lived
  # children of its own to try what ptrace offers, and one of them, caught
  # instead, would take the signal meant for the clock.
  pid=
  for _ in $(seq 1000); do
    pid=$(pgrep -P "$tracer" -x "$(basename "$clock" | cut -c1-15)")
    [ -n "$pid" ] && break
    sleep 0.01
  done
  [ -n "$pid" ] || fail "the clock never started under strace"
}

# Waits until the clock has entered its first sync: the temporary file is
# there and strace has begun to hold an fsync.
wait_for_sync() {
  for _ in $(seq 500); do
    if compgen -G "$work/pictures/.deskclock-*" >/dev/null && grep -q 'fsync(' "$work/trace" 2>"$work/why"; then
      return 0
    fi
    sleep 0.01
  done
  # strace may print a held call only once it returns: the temporary file
  # alone then says the write has begun, and the sync is at most moments off.
  compgen -G "$work/pictures/.deskclock-*" >/dev/null || fail "no temporary file was ever seen"
  sleep 0.2
}

now_ms() { date +%s%3N; }

case "$name" in
  sigterm | sigint)
    signal=${name#sig}
    signal=${signal^^}
    start_snapshot
    wait_for_sync
    sent=$(now_ms)
    kill -"$signal" "$pid"
    # Dead (a zombie strace has yet to reap, or gone): strace itself stays
    # until the abandoned sync, in a process of its own, is let through.
    for _ in $(seq 1000); do
      state=$(sed 's/.*) //' "/proc/$pid/stat" 2>"$work/why" | cut -c1)
      [ -z "$state" ] || [ "$state" = Z ] && break
      sleep 0.005
    done
    took=$(($(now_ms) - sent))
    rc=0
    wait "$tracer" || rc=$?
    tracer=
    number=$(kill -l "$signal")
    [ "$rc" = $((128 + number)) ] || fail "exit $rc, not death by SIG$signal ($((128 + number))): $(cat "$work/err")"
    # The order of events, as strace saw them: up to the clock's death no
    # sync returned and nothing was renamed.
    grep -qE "^$pid +[+]{3} killed by SIG$signal [+]{3}" "$work/trace" || fail "strace did not see the clock die of SIG$signal"
    if sed "/^$pid  *+++ killed/q" "$work/trace" | grep -qE '= 0|rename'; then
      fail "a sync returned or the file was renamed before the clock died"
    fi
    # The bound is loose (the sync is held 3 s); the order above is the test.
    [ "$took" -lt 1500 ] || fail "the clock took $took ms to die of SIG$signal"
    [ "$(cat "$target")" = "$old" ] || fail "the old file changed"
    leftover=$(find "$work/pictures" -mindepth 1 ! -name shot.png)
    [ -z "$leftover" ] || fail "left behind: $leftover"
    echo "SIG$signal during the held sync: died of it after $took ms, the old file whole, nothing left"
    ;;

  ignored_hup)
    trap '' HUP
    start_snapshot
    wait_for_sync
    kill -HUP "$pid"
    rc=0
    wait "$tracer" || rc=$?
    tracer=
    [ "$rc" = 0 ] || fail "exit $rc with SIGHUP ignored: $(cat "$work/err")"
    [ "$(head -c 8 "$target" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "the file is no PNG"
    leftover=$(find "$work/pictures" -mindepth 1 ! -name shot.png)
    [ -z "$leftover" ] || fail "left behind: $leftover"
    echo "an ignored SIGHUP left the write alone: the picture was written"
    ;;

  at_rename)
    # The signal is sent from gdb once it holds the clock at the rename's
    # first call, and the clock then goes on: the signal is pending, held
    # back, as the rename happens. Over the old file, and to a new name.
    for to in "$target" "$work/pictures/new.png"; do
      gdb -q -batch -ex 'set breakpoint pending on' -ex 'handle SIGTERM nostop noprint pass' \
        -ex 'tbreak renameat' -ex 'tbreak renameat2' -ex 'tbreak rename' -ex run \
        -ex 'python import os; os.kill(gdb.selected_inferior().pid, 15)' -ex continue \
        --args env --default-signal=INT,QUIT "$clock" --snapshot "$to" --at '2025-06-21 10:08:36' \
        >"$work/gdb" 2>&1
      grep -Eq 'Temporary breakpoint [0-9.]+, .*rename' "$work/gdb" ||
        fail "gdb never held the clock at a rename: $(head -c 600 "$work/gdb")"
      grep -q 'terminated with signal SIGTERM' "$work/gdb" ||
        fail "the clock did not die of SIGTERM: $(tail -c 600 "$work/gdb")"
      printf '%s' "$old" | cmp -s - "$target" || fail "the new picture took the old file's place"
      leftover=$(find "$work/pictures" -mindepth 1 ! -name shot.png)
      [ -z "$leftover" ] || fail "left behind, writing $to: $leftover"
    done
    echo "SIGTERM held back at the rename: died of it, the old file whole, no new name, nothing left"
    ;;

  *)
    echo "FAIL: no case $name"
    exit 1
    ;;
esac
