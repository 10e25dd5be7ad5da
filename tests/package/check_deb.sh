#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from a finished build tree, checks what it holds and what
# it declares, and runs the standard checkers over it and the source tree:
# lintian, desktop-file-validate, appstreamcli, man --warnings, reuse lint,
# xmllint.
# Usage: check_deb.sh BUILD_DIR SOURCE_DIR [RUN...]: RUN, the words that
# run a cross build's program here (qemu-user and its options). Exit 77:
# skipped.
set -euo pipefail

build=$1
source=$2
shift 2
run=("$@")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing (scripts/install-deps --test): skipped"; exit 77; }
for tool in lintian desktop-file-validate appstreamcli man reuse xmllint; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps --test): skipped"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Under a strict umask, as on a hardened machine: what the package installs
# must not depend on who built it.
(umask 077 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
debs=("$work"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "expected one .deb, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}

failed=0
fail() { echo "FAIL: $*"; failed=1; }

id=io.github.deskclock.deskclock
man=./usr/share/man/man6/deskclock.6.gz
desktop=./usr/share/applications/$id.desktop
metainfo=./usr/share/metainfo/$id.metainfo.xml
contents=$(dpkg-deb -c "$deb")
expected=(./usr/bin/deskclock "$man" "$desktop" "$metainfo"
  ./usr/share/doc/deskclock/copyright ./usr/share/doc/deskclock/changelog.gz
  ./usr/share/xscreensaver/config/deskclock.xml)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for path in "${expected[@]}"; do
  grep -qE " ${path//./\\.}\$" <<<"$contents" || fail "$path is not in the package"
done
grep -qE '^-rwxr-xr-x .* \./usr/bin/deskclock$' <<<"$contents" || fail "usr/bin/deskclock is not executable"
# Every entry root's, and each a folder, a file or a link that every user
# may read: a folder the install makes 0700 hides what is in it.
odd=$(grep -vE '^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx) root/root ' <<<"$contents" || true)
[ -z "$odd" ] || fail "entries with another mode or owner:"$'\n'"$odd"
# The screen savers' entries: XScreenSaver's hack is the program itself,
# xsecurelock's saver a script that runs it.
grep -qE '^lrwxrwxrwx .* \./usr/libexec/xscreensaver/deskclock -> \.\./\.\./bin/deskclock$' <<<"$contents" ||
  fail "usr/libexec/xscreensaver/deskclock is not a link to the program"
grep -qE '^-rwxr-xr-x .* \./usr/libexec/xsecurelock/saver_deskclock$' <<<"$contents" ||
  fail "usr/libexec/xsecurelock/saver_deskclock is not executable"

[ "$(dpkg-deb -f "$deb" Package)" = deskclock ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libx11-6 libpng16-16; do
  grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
# No host draws through SDL or OpenGL: nothing of them is asked for.
recommends=$(dpkg-deb -f "$deb" Recommends)
if grep -qiE "sdl|egl|libgl|mesa|gbm" <<<"$depends, $recommends"; then
  fail "SDL, EGL, GL or Mesa asked for: Depends $depends; Recommends $recommends"
fi
# A machine without dpkg-shlibdeps declares the same packages, unversioned:
# every library the binary links.
static=$(sed -n 's/^DESKCLOCK_STATIC_CXX_RUNTIME:BOOL=//p' "$build/CMakeCache.txt")
cmake -S "$source" -B "$work/no-shlibdeps" -DDESKCLOCK_SHLIBDEPS=OFF -DDESKCLOCK_TESTS=OFF \
  -DDESKCLOCK_STATIC_CXX_RUNTIME="${static:-OFF}" >"$work/no-shlibdeps.log" 2>&1 ||
  fail "configuring without dpkg-shlibdeps: $(tail -n 5 "$work/no-shlibdeps.log")"
names() { tr ',' '\n' | sed 's/(.*//; s/ //g; /^$/d' | sort; }
declared=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$work/no-shlibdeps/CPackConfig.cmake" | names)
found=$(names <<<"$depends")
[ "$declared" = "$found" ] ||
  fail "without dpkg-shlibdeps Depends would be $(tr "\n" " " <<<"$declared"), not $(tr "\n" " " <<<"$found")"
# Debian's tools read the data archive as xz.
ar t "$deb" | grep -qx 'data.tar.xz' || fail "the data is not xz-compressed: $(ar t "$deb" | tr '\n' ' ')"

# lintian, pedantic and with info tags: every tag it reports fails.
# Its status says only that it found something, so the tags decide.
if lintian --pedantic --info --display-experimental "$deb" >"$work/lintian.log" 2>"$work/lintian.err"; then
  lintian_ran=1
else
  lintian_ran=0
fi
if grep -qE '^[EWIPX]: ' "$work/lintian.log"; then
  fail "lintian:"
  cat "$work/lintian.log"
elif [ $lintian_ran = 0 ]; then
  fail "lintian did not run: $(cat "$work/lintian.err")"
fi

# The files themselves.
dpkg-deb -x "$deb" "$work/root"
root=$work/root
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  [ -f "$icon" ] || continue
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the $size icon is not a PNG"
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
    fail "the $size icon is not $size x $size"
done
grep -qx 'Exec=deskclock' "$root/$desktop" || fail "desktop entry Exec"
grep -qx 'Exec=deskclock --window' "$root/$desktop" || fail "desktop entry's Window action"
grep -qx "Icon=$id" "$root/$desktop" || fail "desktop entry Icon"
grep -qx 'StartupWMClass=Deskclock' "$root/$desktop" || fail "desktop entry StartupWMClass"
# shellcheck disable=SC2016  # the saver script's own line, to be found as written
grep -qx 'exec "$(dirname "$0")/../../bin/deskclock" -root' "$root/usr/libexec/xsecurelock/saver_deskclock" ||
  fail "xsecurelock's saver does not run the program with -root"
xmllint --noout "$root/usr/share/xscreensaver/config/deskclock.xml" 2>"$work/xml.log" || {
  fail "deskclock.xml is not well-formed:"
  cat "$work/xml.log"
}
desktop-file-validate "$root/$desktop" >"$work/desktop.log" 2>&1 || true
if [ -s "$work/desktop.log" ]; then fail "desktop-file-validate:"; cat "$work/desktop.log"; fi
# appstreamcli passes a file with pedantic notes; they fail here too.
if ! appstreamcli validate --no-net --pedantic --no-color "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
  grep -qE '^[EWIP]: ' "$work/appstream.log"; then
  fail "appstreamcli validate:"
  cat "$work/appstream.log"
fi

# The man page: the version project() gives, a full date, no roff warnings.
zcat "$root/$man" >"$work/deskclock.6" || fail "the man page is not gzip"
version=$("${run[@]}" "$root/usr/bin/deskclock" --version | head -n1) || fail "the packaged program does not run"
grep -qE "^\.TH DESKCLOCK 6 [0-9]{4}-[0-9]{2}-[0-9]{2} \"$version\" " "$work/deskclock.6" ||
  fail "man page .TH: $(grep '^\.TH' "$work/deskclock.6") (program: $version)"
for section in BUGS "SEE ALSO" COPYRIGHT; do
  grep -qx "\.SH \"\?$section\"\?" "$work/deskclock.6" || fail "man page lacks $section"
done
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/$man" 2>"$work/man.log" >/dev/null
if [ -s "$work/man.log" ]; then fail "man --warnings:"; cat "$work/man.log"; fi

# The licence: every file in the source tree is covered.
(cd "$source" && reuse lint) >"$work/reuse.log" 2>&1 || { fail "reuse lint:"; cat "$work/reuse.log"; }

exit $failed
