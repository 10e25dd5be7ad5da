# shellcheck shell=bash disable=SC2154  # work, pids, need, fail, start_x: x_common.sh
# weston_common.sh - sourced after x_common.sh by what runs the clock under a
# real Wayland compositor: weston's X11 backend in an Xvfb of its own, with
# the pixman renderer and the debug protocol, through which
# weston-screenshooter takes the screen; the kiosk shell (every window full
# screen), or the desktop shell for a window of the clock's own.

# Starts weston in an Xvfb of X_SIZE with SHELL (kiosk-shell.so,
# desktop-shell.so), INI as its configuration and the further weston
# arguments; $weston is its process, WAYLAND_DISPLAY and a private
# XDG_RUNTIME_DIR name it. The clock finds it there and draws on it itself.
run_weston() {  # SHELL X_SIZE INI [WESTON_ARGS...]
  local shell=$1 screen=$2 ini=$3
  shift 3
  need weston
  need weston-screenshooter
  start_x "${screen}x24"
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # No idle fade or lock: the screen must stay as the clock drew it.
  printf '[core]\nidle-time=0\n%s' "$ini" >"$work/weston.ini"
  weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --shell="$shell" \
    --socket=wayland-test --debug "$@" >"$work/weston.log" 2>&1 &
  weston=$!
  disown "$weston"
  pids+=("$weston")
  local ready=${shell%.so}
  # The desktop shell is ready once its own client has drawn the background.
  [ "$shell" = desktop-shell.so ] && ready='launching .*weston-desktop-shell'
  for _ in $(seq 400); do
    [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && grep -q "$ready" "$work/weston.log" && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.025
  done
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] || { cat "$work/weston.log"; fail "weston did not start"; }
  export WAYLAND_DISPLAY=wayland-test
  # Whatever keeps a cache in the user's home (weston's own GL renderer,
  # Mesa's shaders) keeps it in the work folder, with the rest.
  export XDG_CACHE_HOME=$work/cache
}

# Starts weston with the kiosk shell and one output of WIDTH x HEIGHT points
# at SCALE (device pixels per point).
start_weston() {  # WIDTH HEIGHT [SCALE]
  local width=$1 height=$2 scale=${3:-1}
  run_weston kiosk-shell.so "$((width * scale))x$((height * scale))" \
    "$(printf '[output]\nname=screen0\nscale=%s\n' "$scale")" --width="$width" --height="$height"
  # shellcheck disable=SC2034  # for the script that sources this
  screen_width=$((width * scale)) screen_height=$((height * scale))
}

# The same with two outputs side by side, W0 x H0 and W1 x H1, at scale 1.
start_weston_two() {  # W0 H0 W1 H1
  run_weston kiosk-shell.so "$(($1 + $3))x$(($2 > $4 ? $2 : $4))" \
    "$(printf '[output]\nname=screen0\nmode=%sx%s\n[output]\nname=screen1\nmode=%sx%s\n' "$@")" \
    --output-count=2
  # shellcheck disable=SC2034  # for the script that sources this
  screen_width=$(($1 + $3)) screen_height=$(($2 > $4 ? $2 : $4))
}

# Weston's desktop shell on one output of WIDTH x HEIGHT: windows with the
# frames their clients draw, no animations, and no panel unless PANEL says
# where (top).
start_weston_desktop() {  # WIDTH HEIGHT [PANEL]
  run_weston desktop-shell.so "$1x$2" \
    "$(printf '[shell]\nlocking=false\nanimation=none\nstartup-animation=none\npanel-position=%s\n' "${3:-none}")" \
    --width="$1" --height="$2"
  # shellcheck disable=SC2034  # for the script that sources this
  screen_width=$1 screen_height=$2
}

# The compositor's whole output (all outputs side by side), in device
# pixels, as raw RGB in $work/shot.rgb.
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
