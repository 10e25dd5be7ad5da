#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A machine without one of the clock's build dependencies is told at
# configure time which Debian package to install, rather than failing deep
# in the compile. Each case configures the tree in a folder of its own with
# one dependency made missing, and expects the configure to fail naming the
# package; a cross build without a current sysroot, the command that makes
# it. Usage: missing_deps.sh SOURCE_DIR.
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Each case: what is missing, the Debian package the message must name, then
# the cache settings that make it missing.
cases=(
  "CLI11|libcli11-dev|-DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON"
  "the 8 x 8 font|console-cyrillic|-DDESKCLOCK_PSF_8X8=$work/none.psf"
  "the triplex font|hershey-fonts-data|-DDESKCLOCK_TRIPLEX_JHF=$work/none.jhf"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r what package setting <<<"$entry"
  n=$((n + 1))
  rc=0
  cmake -S "$source" -B "$work/build$n" "$setting" >"$work/log$n" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then
    fail "without $what the configure succeeded"
  # CMake wraps its messages: read the log as one line.
  elif ! tr -s ' \n' '  ' <"$work/log$n" | grep -q "install the Debian package '$package'"; then
    fail "without $what the configure did not name $package: $(grep -A3 'CMake Error' "$work/log$n" | head -8)"
  fi
done

# A cross build's sysroot, missing or made from another package list, is
# named with the command that makes it; configuring never makes it itself,
# as that downloads: an mmdebstrap first on PATH tells if it was run.
mkdir -p "$work/bin" "$work/stale"
printf '#!/bin/sh\ntouch "%s/ran"\nexit 1\n' "$work" >"$work/bin/mmdebstrap"
chmod +x "$work/bin/mmdebstrap"
echo made-from-another-list >"$work/stale/.deskclock-packages"
for entry in "arm64|$work/none|no arm64 sysroot in $work/none" "armhf|$work/stale|the armhf sysroot in $work/stale is out of date"; do
  IFS='|' read -r arch sysroot what <<<"$entry"
  n=$((n + 1))
  rc=0
  PATH=$work/bin:$PATH cmake -S "$source" -B "$work/build$n" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$arch.cmake" \
    -DDESKCLOCK_SYSROOT="$sysroot" >"$work/log$n" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ]; then
    fail "with $what the configure succeeded"
  elif ! tr -s ' \n' '  ' <"$work/log$n" | grep -qF "$what: make it first with scripts/make-sysroot $arch $sysroot"; then
    fail "with $what the configure did not say so: $(grep -A3 'CMake Error' "$work/log$n" | head -8)"
  fi
  [ ! -e "$work/ran" ] || fail "with $what the configure ran mmdebstrap"
done
[ "$failed" -eq 0 ] && echo "passed: ${#cases[@]} missing dependencies and 2 missing sysroots named"
exit "$failed"
