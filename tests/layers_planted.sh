#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/layers.sh against includes planted in a copy of the tree: each case
# adds one include (or one file) that breaks a layer rule and expects the
# check to fail naming that file; the copy as it is must pass. Nothing is
# written to the tree itself. Usage: layers_planted.sh SOURCE_DIR.
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A fresh copy of what the check reads.
copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/tests"
  cp -R "$source/src" "$source/tools" "$work/tree/"
  cp "$source/tests/layers.sh" "$work/tree/tests/"
}

copy
"$work/tree/tests/layers.sh" "$work/tree" >"$work/out" 2>&1 || fail "the tree as it is fails: $(cat "$work/out")"

# Each case: the file planted in (made if missing), the line put at its top,
# and what it breaks.
cases=(
  'src/themes/themes.cpp|#include "scene/scene.h"|one subsystem includes another'
  'src/hands/hands.h|#include "face/face.h"|the same in a header'
  'src/face/face.cpp|  #  include   "themes/themes.h"|the same, spaced out'
  'src/platform/host/services.cpp|#include "platform/x11/x11_host.h"|the host layer includes the X11 host'
  'src/platform/host/picture.cpp|#include "platform/x11/given_window.h"|the same, its given window'
  'src/platform/wayland/planted.cpp|#include "platform/x11/x11_host.h"|one host includes another'
  'src/platform/x11/x11_host.cpp|#include "platform/web/web_host.h"|the X11 host includes another host'
  'src/app/run_loop.cpp|#include "platform/x11/x11_host.h"|app/ names a host outside the host choice'
  'src/platform/host/services.cpp|#include <scene/scene.h>|a header of src/ in <>'
  'src/themes/themes.cpp|#include "themes/../scene/scene.h"|a path through ..'
  'src/scene/scene.cpp|#include "platform/graph/graph_internal.h"|the graphics library'"'"'s internals'
  'src/platform/graph/draw.cpp|#include "platform/host/services.h"|the graphics library reaches up'
  'src/platform/host/picture.cpp|#include <X11/Xlib.h>|Xlib outside the X11 host'
  'src/platform/wayland/planted.cpp|#include <X11/Xlib.h>|Xlib in another host'
  'src/platform/web/planted.cpp|#include <wayland-client.h>|libwayland outside its hosts'
  'src/themes/themes.cpp|#include <unistd.h>|POSIX below the host'
  'src/platform/host/services.cpp|#include <time.h>|POSIX in the host layer'
  'src/platform/formats/png_snapshot.cpp|#include <unistd.h>|POSIX in the formats'
  'src/app/cli.cpp|#include <sys/stat.h>|POSIX in app/'
  'src/platform/web/planted.cpp|#include <unistd.h>|POSIX in a host on no Unix display system'
  'src/platform/os/clock.h|#include <time.h>|POSIX in a header of the system'"'"'s seam'
  'src/platform/os/planted.cpp|#include <windows.h>|the system'"'"'s headers in the seam outside an implementation'
  'src/platform/host/services.cpp|static const bool t = isatty(1);|a POSIX call through a C++ library header'
  'src/app/options.cpp|void F(tm* t) { ::localtime_r(nullptr, t); }|the same, qualified'
  'src/platform/graph/draw.cpp|#include "platform/os/clock.h"|the graphics library reaches the system'
  'src/scene/scene.cpp|#include "platform/os/clock.h"|the clock'"'"'s code reaches the system'
  'src/platform/os/clock_posix.cpp|#include "platform/host/services.h"|the system'"'"'s seam reaches up'
  'src/platform/wayland/planted.cpp|#include <xf86drmMode.h>|libdrm outside the console host'
  'src/platform/host/services.cpp|#include <libudev.h>|libudev in the host layer'
  'src/platform/x11/x11_host.cpp|#include "platform/kms/kms_host.h"|the X11 host includes the console host'
  'src/gadgets/planted.cpp|// no includes at all|a folder without a layer'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file text what <<<"$entry"
  copy
  mkdir -p "$(dirname "$work/tree/$file")"
  { printf '%s\n' "$text"; cat "$work/tree/$file" 2>/dev/null || true; } >"$work/planted"
  mv "$work/planted" "$work/tree/$file"
  if "$work/tree/tests/layers.sh" "$work/tree" >"$work/out" 2>&1; then
    fail "$what ($file: $text) passed"
  elif ! grep -q "^$file" "$work/out"; then
    fail "$what: the check did not name $file: $(cat "$work/out")"
  fi
done

# An allowed sideways include that no file makes must leave the list.
copy
sed -i 's|^SIDEWAYS=(|&\n  "src/themes/themes.cpp scene/scene.h"|' "$work/tree/tests/layers.sh"
if "$work/tree/tests/layers.sh" "$work/tree" >"$work/out" 2>&1 || ! grep -q "take it out of SIDEWAYS" "$work/out"; then
  fail "a stale allowed include was not reported: $(cat "$work/out")"
fi

[ "$failed" -eq 0 ] && echo "passed: ${#cases[@]} planted includes and a stale allowance caught"
exit "$failed"
