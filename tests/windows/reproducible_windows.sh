#!/usr/bin/env bash
# reproducible_windows.sh SOURCE_DIR - two clean Windows builds of the tree,
# in folders of different names, give the same deskclock.exe, zip and MSI,
# byte for byte.
# Exit 0: passed, 1: failed, 77: skipped (no mingw-w64, wixl or icotool).
set -u
source=$1
for tool in x86_64-w64-mingw32-g++-posix wixl msibuild icotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps --test)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
for build in first second-build; do
  cmake -S "$source" -B "$work/$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDESKCLOCK_TESTS=OFF >"$work/$build.log" 2>&1 || fail "configure: $(tail -n 5 "$work/$build.log")"
  cmake --build "$work/$build" -j"$(nproc)" --target deskclock_release >>"$work/$build.log" 2>&1 ||
    fail "build: $(tail -n 5 "$work/$build.log")"
done
version=$(sed -n 's/^project(deskclock VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for file in deskclock.exe deskclock.scr "deskclock-windows-$version.zip" "deskclock-windows-$version.msi"; do
  [ -s "$work/first/$file" ] || fail "no $file"
  cmp "$work/first/$file" "$work/second-build/$file" || fail "$file differs between the two builds"
  echo "$file: $(stat -c %s "$work/first/$file") bytes, the same twice"
done
