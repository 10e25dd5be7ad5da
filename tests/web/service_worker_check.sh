#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The service worker's bytes change whenever any file of the site changes:
# a browser installs a new version only when sw.js differs, so a file that
# could change without it would never reach a visitor who has been before.
# For every file of the built site (and for a file added), a copy of the
# site with that one byte changed gets its sw.js written again by the
# build's own ServiceWorker.cmake, with the build's list of files, and must
# differ from the original. Exit 77 without a built site.
#
#   service_worker_check.sh SITE
set -euo pipefail
site=${1:?usage: service_worker_check.sh SITE}
here=$(cd "$(dirname "$0")" && pwd)
sources=$here/../../src/platform/web
[ -f "$site/sw.js" ] || { echo "SKIP: no built site at $site: cmake --preset web && cmake --build --preset web"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the build gave ServiceWorker.cmake: the files sw.js caches and the release.
names=$(sed -n "s/^const FILES = \[\(.*\)\];$/\1/p" "$site/sw.js" | tr -d "' ")
version=$(sed -n "s/^const CACHE = PREFIX + '\([^-']*\)-.*';$/\1/p" "$site/sw.js")
if [ -z "$names" ] || [ -z "$version" ]; then
  echo "FAIL: sw.js names no files or no version"
  exit 1
fi

rewrite() {  # SITE: writes SITE/sw.js
  cmake -DSITE="$1" -DTEMPLATE="$sources/site/sw.js.in" -DVERSION="$version" -DNAMES="$names" \
    -P "$sources/ServiceWorker.cmake" >/dev/null
}
cp -R "$site" "$work/same"
rewrite "$work/same"
cmp -s "$site/sw.js" "$work/same/sw.js" || { echo "FAIL: the same files give another sw.js"; exit 1; }

failures=0
changed() {  # WHAT: the copy in $work/copy, changed, against the original
  rewrite "$work/copy"
  if cmp -s "$site/sw.js" "$work/copy/sw.js"; then
    echo "FAIL: $1: sw.js is the same"
    failures=$((failures + 1))
  else
    echo "ok: $1: sw.js changed"
  fi
  rm -rf "$work/copy"
}
while IFS= read -r file; do
  [ "$file" = sw.js ] && continue
  cp -R "$site" "$work/copy"
  # The last byte flipped: the size stays, as between two releases it may.
  size=$(stat -c %s "$work/copy/$file")
  last=$(tail -c 1 "$work/copy/$file" | od -An -tu1 | tr -d ' ')
  printf '%b' "$(printf '\\%03o' $(((last + 1) % 256)))" |
    dd of="$work/copy/$file" bs=1 seek=$((size - 1)) conv=notrunc status=none
  changed "$file, one byte"
done < <(cd "$site" && find . -type f | sed 's|^\./||' | sort)
cp -R "$site" "$work/copy"
echo '{}' >"$work/copy/added.json"
changed "a file added"
[ "$failures" -eq 0 ]
