#!/usr/bin/env bash
# snapshot_e2e.sh CASE DESKCLOCK SCREEN_CHECK - the full-screen clock in its
# own 640 x 480 Xvfb, read back from the X server and held against
# --snapshot pictures of the same moments.
#   same_picture  at scale 1 the screen equals the snapshot, pixel for pixel
#   ctrl_themes   holding Ctrl recolours 1-14 through the themes, never 0 and
#                 15; after release exactly one theme stays
#   deep_colour   on a 30-bit display (10 bits a channel) the clock shows,
#                 and its screen equals the snapshot as at 24 bits
# Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool, xwd or convert).
set -u
name=$1 clock=$2 check=$3

. "$(dirname "$0")/x_common.sh"
if [ ! -x "$clock" ] || [ ! -x "$check" ]; then echo "FAIL: $clock or $check is missing"; exit 1; fi
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

if [ "$name" = deep_colour ]; then start_x 640x480x30; else start_x 640x480x24; fi

case "$name" in
  same_picture)
    for theme in red magenta; do
      # The live clock starts at the moment and runs on; by the time its
      # picture is read back it shows one of the next few seconds, each of
      # which must look exactly as its snapshot does.
      snapshots_from "$at" --theme "$theme"
      start_clock --at "$at" --theme "$theme"
      expect_shown "theme $theme" 10000 shoot same
      echo "theme $theme: the screen equals the snapshot of $matched s after $at"
      end_clock
    done
    ;;

  deep_colour)
    # Xvfb's visual there is DirectColor, whose colour maps ImageMagick reads
    # one level off; the pixel values themselves, each channel scaled to 8
    # bits and rounded, are what a TrueColor 30-bit display shows.
    # shellcheck disable=SC2317 # called through expect_shown
    shoot_values() {
      xwd -silent -root >"$work/shot.xwd" 2>/dev/null || return 1
      python3 - "$work/shot.xwd" "$work/shot.rgb" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
size, order, bpp, pitch, masks, colours = h[0], h[7], h[11], h[12], h[14:17], h[19]
width, height = h[4], h[5]
assert bpp == 32, bpp
start = size + 12 * colours
shifts = [(m & -m).bit_length() - 1 for m in masks]
out = bytearray()
for y in range(height):
    row = data[start + y * pitch:start + y * pitch + width * 4]
    for (v,) in struct.iter_unpack('<I' if order == 0 else '>I', row):
        out += bytes(((v & m) >> s) * 255 * 2 // (m >> s) + 1 >> 1 for m, s in zip(masks, shifts))
open(sys.argv[2], 'wb').write(out)
PY
    }
    snapshots_from "$at"
    start_clock --at "$at"
    expect_shown "a 30-bit display" 10000 shoot_values same
    echo "30 bits: the screen equals the snapshot of $matched s after $at"
    end_clock
    ;;

  ctrl_themes)
    # Left of the dial no hand ever passes; every sky shade is there.
    part=(0 0 400 480)
    "$clock" --snapshot "$work/snap.png" --at "$at" || fail "--snapshot"
    start_clock --at "$at"
    state=
    for _ in $(seq 100); do
      shoot && state=$("$check" theme "$work/snap.png" "$work/shot.rgb" "${part[@]}" 2>&1) && [ "$state" = "theme 1" ] && break
      sleep 0.1
    done
    [ "$state" = "theme 1" ] || fail "the clock did not start in the red theme: $state"

    xdotool search --class deskclock windowfocus --sync >/dev/null 2>&1
    xdotool keydown ctrl
    seen=
    for _ in $(seq 12); do
      shoot || fail "no screenshot"
      state=$("$check" theme "$work/snap.png" "$work/shot.rgb" "${part[@]}") || { xdotool keyup ctrl; fail "with Ctrl held: $state"; }
      seen="$seen $state"
      sleep 0.05
    done
    xdotool keyup ctrl
    themes=$(grep -oE 'theme [0-9]+' <<<"$seen" | sort -u | wc -l)
    [ "$themes" -ge 2 ] || fail "holding Ctrl showed only: $seen"

    sleep 0.3
    shoot || fail "no screenshot"
    kept=$("$check" theme "$work/snap.png" "$work/shot.rgb" "${part[@]}") || fail "after release: $kept"
    [[ "$kept" =~ ^theme\ [0-9]+$ ]] || fail "after release the colours are no single theme: $kept"
    sleep 1.2
    shoot || fail "no screenshot"
    later=$("$check" theme "$work/snap.png" "$work/shot.rgb" "${part[@]}") || fail "later: $later"
    [ "$later" = "$kept" ] || fail "the theme did not stay: $kept, then $later"
    [ -s "$work/rc" ] && fail "Ctrl ended the clock"
    echo "Ctrl held:$seen; released: $kept, and it stays"
    end_clock
    ;;

  *) fail "no such case: $name" ;;
esac
[ -s "$work/out" ] && fail "deskclock printed: $(head -c 300 "$work/out")"
echo "passed: $name"
exit 0
