#!/usr/bin/env bash
# pe_check.sh DESKCLOCK.EXE DESKCLOCK.SCR - what deskclock.exe is as a
# Windows file: a GUI program (no console window on a double click) that
# needs no DLL but Windows' own (the C and C++ run-times linked in), with
# address randomisation and no-execute data, carrying its icon in every
# size, its version information and a manifest that asks for per-monitor
# DPI; and deskclock.scr the same bytes.
# Exit 0: passed, 1: failed, 77: skipped (no mingw-w64 objdump or wrestool).
set -u
exe=$1 scr=$2
objdump=x86_64-w64-mingw32-objdump
for tool in "$objdump" wrestool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps --test)"; exit 77; }
done
fail() {
  echo "FAIL: $*"
  exit 1
}
headers=$("$objdump" -p "$exe") || fail "objdump cannot read $exe"
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a GUI program: $(grep ^Subsystem <<<"$headers")"
for flag in DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA; do grep -qw "$flag" <<<"$headers" || fail "no $flag"; done
# Windows' own DLLs: nothing of mingw-w64's (libstdc++, libgcc, winpthread, zlib).
own="ADVAPI32.dll GDI32.dll KERNEL32.dll msvcrt.dll ole32.dll SHELL32.dll USER32.dll"
while read -r dll; do
  [[ " $own " == *" $dll "* ]] || fail "needs $dll, which is not Windows' own"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
resources=$(wrestool -l "$exe") || fail "wrestool cannot read $exe"
[ "$(grep -c -- '--type=3 ' <<<"$resources")" -ge 9 ] || fail "fewer than nine icon sizes: $resources"
for type in 14 16 24; do grep -q -- "--type=$type " <<<"$resources" || fail "no resource of type $type"; done
wrestool -x --raw --type=24 "$exe" | grep -q '<dpiAwareness[^>]*>PerMonitorV2<' || fail "the manifest asks for no per-monitor DPI"
wrestool -x --raw --type=16 "$exe" | tr -d '\0' | grep -q 'deskclock' || fail "no version information"
cmp "$exe" "$scr" || fail "deskclock.scr is not deskclock.exe"
echo "a GUI program on Windows' own DLLs ($(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')), icon, version and manifest; the .scr the same"
