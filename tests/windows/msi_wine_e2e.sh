#!/usr/bin/env bash
# msi_wine_e2e.sh MSI - the installer under Wine's msiexec, in a prefix of
# the test's own: it puts the clock in Program Files, the screen saver in
# System32 (where Screen Saver Settings lists the savers) and the clock in
# the Start menu, and its removal leaves none of them, nor its registry key.
# Exit 0: passed, 1: failed, 77: skipped (no Wine, or no shared prefix).
set -u
msi=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v wine >/dev/null || { echo "skipped: wine is not installed (scripts/install-deps --test)"; exit 77; }
shared=${WINEPREFIX:-$(cd "$here/../.." && pwd)/build-windows/wine}
[ -d "$shared/drive_c" ] || { echo "skipped: no Wine prefix at $shared (the wine fixture makes it)"; exit 77; }
work=$(mktemp -d)
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k >>"$work/wineserver.log" 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
# The shared prefix's files linked (Wine replaces what it changes), its
# registry copied: what msiexec writes stays here.
mkdir -p "$work/prefix"
cp -al "$shared/drive_c" "$work/prefix/drive_c"
cp -a "$shared/dosdevices" "$shared"/*.reg "$shared/.update-timestamp" "$work/prefix/"
export WINEPREFIX=$work/prefix
drive=$work/prefix/drive_c
cp "$msi" "$work/deskclock.msi"
installed=(
  "Program Files/deskclock/deskclock.exe"
  "Program Files/deskclock/LICENSE.txt"
  "Program Files/deskclock/COPYRIGHT.txt"
  "Program Files/deskclock/README.txt"
  "windows/system32/deskclock.scr"
)
# Windows puts a machine-wide installation's Start menu entry in
# ProgramData; Wine 8's msiexec puts it in the user's own Start menu.
shortcuts=(
  "ProgramData/Microsoft/Windows/Start Menu/Programs/deskclock.lnk"
  "users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/deskclock.lnk"
)
key='HKLM\Software\deskclock'

"$here/wine-run" msiexec /i "Z:${work//\//\\}\\deskclock.msi" /qn >"$work/install.log" 2>&1 ||
  fail "msiexec /i: $(tail -n 5 "$work/install.log")"
for f in "${installed[@]}"; do [ -f "$drive/$f" ] || fail "not installed: C:/$f"; done
[ -f "$drive/${shortcuts[0]}" ] || [ -f "$drive/${shortcuts[1]}" ] || fail "no Start menu entry"
cmp "$drive/Program Files/deskclock/deskclock.exe" "$drive/windows/system32/deskclock.scr" ||
  fail "the screen saver is not the program"
"$here/wine-run" reg query "$key" >"$work/reg.log" 2>&1 || fail "no registry key $key"
# The installed program runs.
"$here/wine-run" "C:\\Program Files\\deskclock\\deskclock.exe" --version | head -n 1 | grep -qx 'deskclock [0-9.]*' ||
  fail "the installed deskclock.exe does not run"
echo "installed: ${#installed[@]} files, the screen saver in System32, the Start menu entry"

"$here/wine-run" msiexec /x "Z:${work//\//\\}\\deskclock.msi" /qn >"$work/remove.log" 2>&1 ||
  fail "msiexec /x: $(tail -n 5 "$work/remove.log")"
for f in "${installed[@]}" "${shortcuts[@]}"; do [ ! -e "$drive/$f" ] || fail "left behind: C:/$f"; done
[ ! -e "$drive/Program Files/deskclock" ] || fail "left behind: C:/Program Files/deskclock"
"$here/wine-run" reg query "$key" >"$work/reg.log" 2>&1 && fail "left behind: $key"
echo "removed: nothing left"
