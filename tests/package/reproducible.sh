#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb twice, from two clones of the last commit in folders of
# different names and depths, with SOURCE_DATE_EPOCH set from that commit,
# and requires byte-identical packages. Also checks that the compressed
# files carry no time stamp and the icons no time chunk.
# Usage: reproducible.sh SOURCE_DIR [TOOLCHAIN]: TOOLCHAIN, a cross build's
# toolchain file in the tree (cmake/toolchains/arm64.cmake), each build
# then with a sysroot of its own, made by the clone's scripts/make-sysroot
# before it is configured. Exit 77: skipped.
set -euo pipefail

source=$1
toolchain=${2:-}
for tool in git cpack cmp dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps --test): skipped"; exit 77; }
done
commit=$(git -C "$source" rev-parse HEAD 2>/dev/null) || { echo "$source is not a git checkout: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

# build FOLDER: clone, configure, build the program only, package.
build() {
  git clone --quiet --no-checkout "$source" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
  {
    { [ -z "$toolchain" ] || "$1/scripts/make-sysroot" "$(basename "$toolchain" .cmake)" "$1/build/sysroot"; } &&
    cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESKCLOCK_TESTS=OFF \
      ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$1/$toolchain"} &&
      cmake --build "$1/build" -j8 &&
      cpack --config "$1/build/CPackConfig.cmake"
  } >"$work/$(basename "$1").log" 2>&1 || {
    cat "$work/$(basename "$1").log"
    exit 1
  }
}
build "$work/one"
build "$work/another/folder/two"

debs=("$work/one/build/package/"*.deb "$work/another/folder/two/build/package/"*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "FAIL: expected two packages, found: ${debs[*]}"; exit 1; }

failed=0
fail() { echo "FAIL: $*"; failed=1; }

if ! cmp "${debs[0]}" "${debs[1]}"; then
  fail "the two packages differ"
  for i in 0 1; do
    mkdir "$work/x$i"
    dpkg-deb -R "${debs[$i]}" "$work/x$i"
  done
  diff -r "$work/x0" "$work/x1" || true
  diff <(dpkg-deb -c "${debs[0]}") <(dpkg-deb -c "${debs[1]}") || true
fi

# What makes the bytes the same, checked where it is made.
root=$work/root
dpkg-deb -x "${debs[0]}" "$root"
while IFS= read -r -d '' gz; do
  # Bytes 4-7 of a gzip header: the modification time, 0 for none.
  [ "$(od -An -tu4 -j4 -N4 "$gz" | tr -d ' ')" = 0 ] || fail "${gz#"$root"} carries a time stamp"
  [ $(($(od -An -tu1 -j3 -N1 "$gz") & 8)) = 0 ] || fail "${gz#"$root"} carries a file name"
done < <(find "$root" -name '*.gz' -print0)
while IFS= read -r -d '' png; do
  ! grep -q tIME "$png" || fail "${png#"$root"} has a time chunk"
done < <(find "$root" -name '*.png' -print0)

[ $failed = 0 ] && echo "the two packages are identical: $(sha256sum <"${debs[0]}" | cut -c1-16)"
exit $failed
