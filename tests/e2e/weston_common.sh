# shellcheck shell=bash disable=SC2154  # work, pids, need, fail, start_x: x_common.sh
# weston_common.sh - sourced after x_common.sh by what runs the clock under a
# real Wayland compositor: weston's X11 backend in an Xvfb of its own, with
# the pixman renderer, the kiosk shell (every window full screen) and the
# debug protocol, through which weston-screenshooter takes the screen.

# Starts weston with an output of WIDTH x HEIGHT points at SCALE (device
# pixels per point); $weston is its process, WAYLAND_DISPLAY and a private
# XDG_RUNTIME_DIR name it, and SDL is sent to it.
start_weston() {  # WIDTH HEIGHT [SCALE]
  local width=$1 height=$2 scale=${3:-1}
  need weston
  need weston-screenshooter
  start_x "$((width * scale))x$((height * scale))x24"
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # No idle fade or lock: the screen must stay as the clock drew it.
  printf '[core]\nidle-time=0\n[output]\nname=screen0\nscale=%s\n' "$scale" >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so \
    --socket=wayland-test --debug --width="$width" --height="$height" >"$work/weston.log" 2>&1 &
  weston=$!
  disown "$weston"
  pids+=("$weston")
  for _ in $(seq 400); do
    [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && grep -q 'kiosk-shell' "$work/weston.log" && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.025
  done
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] || { cat "$work/weston.log"; fail "weston did not start"; }
  export WAYLAND_DISPLAY=wayland-test
  # Mesa keeps a cache of the shaders it compiles in the user's home: here
  # it goes in the work folder, with the rest.
  export XDG_CACHE_HOME=$work/cache
  # shellcheck disable=SC2034  # for the script that sources this
  screen_width=$((width * scale)) screen_height=$((height * scale))
}

# The compositor's whole output, in device pixels, as raw RGB in
# $work/shot.rgb.
shoot_wayland() {
  mkdir -p "$work/shots"
  rm -f "$work/shots/"*
  (cd "$work/shots" && timeout 5 weston-screenshooter >/dev/null 2>&1) || return 1
  local png
  for png in "$work/shots/"*.png; do
    [ -f "$png" ] && convert "$png" -alpha off -depth 8 "rgb:$work/shot.rgb" && return 0
  done
  return 1
}
