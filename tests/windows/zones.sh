#!/usr/bin/env bash
# Runs the Win32 zone tests under Wine started in one zone: Wine takes its
# Windows zone from TZ, matching it against its own list of Windows' zones.
#
#   tests/windows/zones.sh ZONE deskclock_windows_tests.exe
set -euo pipefail
zone=$1 tests=$2
here=$(dirname "$0")
status=0
out=$(TZ=$zone "$here/wine-run" "$tests" --gtest_filter='Win32Zone.*' 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" -eq 77 ] && exit 77
if grep -q '^\[  SKIPPED \]' <<<"$out"; then
  echo "zones.sh: no case ran for $zone"
  exit 1
fi
exit "$status"
