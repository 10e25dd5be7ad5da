#!/usr/bin/env bash
# Builds the .deb from a finished build tree and checks what it holds and
# what it declares. Usage: check_deb.sh BUILD_DIR. Exit 77: skipped.
set -euo pipefail

build=$1
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}

failed=0
fail() { echo "FAIL: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/deskclock ./usr/share/man/man6/deskclock.6 ./usr/share/applications/deskclock.desktop \
  ./usr/share/icons/hicolor/256x256/apps/deskclock.png; do
  grep -qE " ${path//./\\.}\$" <<<"$contents" || fail "$path is not in the package"
done
grep -qE '^-rwxr-xr-x .* \./usr/bin/deskclock$' <<<"$contents" || fail "usr/bin/deskclock is not executable"

[ "$(dpkg-deb -f "$deb" Package)" = deskclock ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libsdl2-2.0-0 libpng16-16; do
  grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done

# The files themselves: the icon is a square PNG, the desktop entry starts
# the installed program, and the man page is in section 6.
dpkg-deb -x "$deb" "$work/root"
icon=$work/root/usr/share/icons/hicolor/256x256/apps/deskclock.png
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 1 0 0 0 1 0" ] || fail "the icon is not 256 x 256"
grep -qx 'Exec=deskclock' "$work/root/usr/share/applications/deskclock.desktop" || fail "desktop entry Exec"
grep -qx 'Icon=deskclock' "$work/root/usr/share/applications/deskclock.desktop" || fail "desktop entry Icon"
head -n1 "$work/root/usr/share/man/man6/deskclock.6" | grep -q '^\.TH DESKCLOCK 6 ' || fail "man page section"
"$work/root/usr/bin/deskclock" --version | grep -q '^deskclock ' || fail "the packaged program does not run"

exit $failed
