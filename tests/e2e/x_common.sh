# shellcheck shell=bash
# x_common.sh - sourced by the tests that run the clock in a real X server:
# a work folder of their own, its cleanup, fail, need and start_x.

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
# process, DISPLAY names it.
start_x() {  # [SCREEN, default 1280x1024x24]
  need Xvfb
  need xdotool
  rm -f "$work/display"  # a test may start one after another
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024x24}" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  disown "$xvfb"  # its end is no job for this shell to report
  pids+=("$xvfb")
  for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.025; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}
