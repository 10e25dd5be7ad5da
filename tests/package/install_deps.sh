#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps against the README's two tables of packages: it asks
# apt-get for those that are missing, the first table's alone without
# --test, through sudo when not run as root, with debconf's questions off;
# with --test it then makes both cross builds' sysroots, as the user.
# id, sudo, dpkg-query and apt-get are stand-ins in a folder of the test's
# own, and install-deps runs from a copy beside a stand-in make-sysroot, so
# nothing is installed or downloaded and the machine's files stay as they
# are.
# Usage: install_deps.sh SOURCE_DIR.
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# readme_table HEADING: the packages in the first column of the table under
# that line of the README, one a line, sorted.
readme_table() {
  awk -v heading="$1" '
    $0 == heading { inside = 1; next }
    inside && /^\|/ {
      rows++
      if (rows <= 2) next  # the header and the rule under it
      split($0, cells, "|")
      n = split(cells[2], names, ",")
      for (i = 1; i <= n; i++) { gsub(/[ `]/, "", names[i]); print names[i] }
      next
    }
    inside && rows && /^$/ { exit }
  ' "$source/README.md" | sort
}
readme_table 'Building and running:' >"$work/build-packages"
readme_table 'Testing, measuring and packaging:' >"$work/test-packages"
for table in build test; do
  [ -s "$work/$table-packages" ] || { echo "FAIL: no $table table found in README.md"; exit 1; }
done
sort "$work/build-packages" "$work/test-packages" >"$work/all-packages"

# One stand-in under each name; it keeps its state in the folder above its
# own, since sudo clears the environment.
mkdir "$work/bin"
cat >"$work/bin/stand-in" <<'EOF'
#!/bin/sh
state=$(dirname "$0")/..
case $(basename "$0") in
  id) cat "$state/uid" ;;
  # As sudo does by default (env_reset): the command gets a new environment.
  sudo) echo sudo >>"$state/log"; exec env -i PATH="$PATH" "$@" ;;
  dpkg-query)
    for package; do :; done  # the last argument
    grep -qxF -- "$package" "$state/installed" || exit 1
    case $* in
      *Provides*) grep -F -- "$package:" "$state/provides" | cut -d: -f2 ;;
      *) printf 'install ok installed' ;;
    esac ;;
  apt-get)
    case $1 in
      update) echo update >>"$state/log" ;;
      install)
        shift
        for arg; do case $arg in -*) ;; *) echo "$arg" >>"$state/asked" ;; esac; done
        echo "install DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$state/log" ;;
    esac ;;
esac
EOF
chmod 755 "$work/bin/stand-in"
for name in id sudo dpkg-query apt-get; do ln -s stand-in "$work/bin/$name"; done
mkdir "$work/scripts"
cp "$source/scripts/install-deps" "$work/scripts/"
# shellcheck disable=SC2016  # expanded by the stand-in, when it runs
printf '#!/bin/sh\necho "sysroot $* as $(id -u)" >>"%s/log"\n' "$work" >"$work/scripts/make-sysroot"
chmod 755 "$work/scripts/make-sysroot"

# uid | arguments | installed already | asked for | what runs | what a package provides
# (A nodejs built elsewhere provides npm: Debian's npm is then not asked for.)
install="sudo,update,sudo,install DEBIAN_FRONTEND=noninteractive"
sysroots="sysroot arm64 as 1000,sysroot armhf as 1000"
cases=(
  "0|||build-packages|update,install DEBIAN_FRONTEND=noninteractive|"
  "1000|--test|cmake|all-packages|$install,$sysroots|"
  "1000|--test|all-packages||$sysroots|"
  "1000|--test|all-but-npm||$sysroots|nodejs:npm"
  "1000|--test|all-but-npm|all-packages|$install,$sysroots|nodejs:"
)
for row in "${cases[@]}"; do
  IFS='|' read -r uid arg installed asked runs provides <<<"$row"
  echo "$uid" >"$work/uid"
  printf '%s\n' "$provides" >"$work/provides"
  case $installed in
    *-packages) cp "$work/$installed" "$work/installed" ;;
    all-but-npm) grep -vx npm "$work/all-packages" >"$work/installed" ;;
    *) printf '%s\n' "$installed" >"$work/installed" ;;
  esac
  rm -f "$work/log" "$work/asked"
  touch "$work/log" "$work/asked"
  what="uid $uid, '$arg', with ${installed:-nothing} installed"
  PATH="$work/bin:$PATH" "$work/scripts/install-deps" ${arg:+"$arg"} >"$work/out" 2>&1 ||
    fail "$what: exit $?: $(cat "$work/out")"
  expected=$work/expected
  if [ -n "$asked" ]; then grep -vxFf "$work/installed" "$work/$asked" >"$expected" || true; else : >"$expected"; fi
  sort "$work/asked" | diff -u --label "the README's" --label "what install-deps asked for" "$expected" - ||
    fail "$what: the packages asked for"
  [ "$(paste -sd, "$work/log")" = "$runs" ] || fail "$what: ran '$(paste -sd, "$work/log")', not '$runs'"
done

[ $failed = 0 ] && echo "install-deps asks for the README's packages"
exit $failed
