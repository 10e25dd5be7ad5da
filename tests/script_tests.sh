#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deskclock_script_test (cmake/Tests.cmake), which every folder declares its
# script tests with, in a small project of its own: a call it must refuse
# fails the configure with a message naming the fault, and a good call
# gives one test per case, named NAME.case, that skips on 77, with the
# timeout, labels and arguments it was given. Usage: script_tests.sh SOURCE_DIR.
set -euo pipefail

source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

printf '#!/bin/sh\nexit 0\n' >"$work/run.sh"
chmod +x "$work/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/plain.sh"  # not executable
printf 'exit 0\n' >"$work/nohash.sh"
chmod +x "$work/nohash.sh"

# configure CALL: a project of the one call, configured in $work/build.
configure() {
  rm -rf "$work/build"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(t NONE)\nenable_testing()\ninclude(%s/cmake/Tests.cmake)\n%s\n' \
    "$source" "$1" >"$work/CMakeLists.txt"
  cmake -S "$work" -B "$work/build" >"$work/log" 2>&1
}

# Each: the call, and the words its refusal must say.
refused=(
  'deskclock_script_test(NAME t SCRIPT plain.sh TIMEOUT 5)|is not executable'
  'deskclock_script_test(NAME t SCRIPT nohash.sh TIMEOUT 5)|does not start with #!'
  'deskclock_script_test(NAME t SCRIPT missing.sh TIMEOUT 5)|no script'
  'deskclock_script_test(NAME t SCRIPT run.sh)|TIMEOUT <seconds> is required'
  'deskclock_script_test(NAME t SCRIPT run.sh TIMEOUT 0)|TIMEOUT <seconds> is required'
  'deskclock_script_test(NAME t SCRIPT run.sh PROGRAM x TIMEOUT 5)|give one of SCRIPT and PROGRAM'
  'deskclock_script_test(NAME t TIMEOUT 5)|give one of SCRIPT and PROGRAM'
  'deskclock_script_test(SCRIPT run.sh TIMEOUT 5)|NAME is required'
  'deskclock_script_test(NAME t SCRIPT run.sh TIMEOUT 5 CASE a)|unknown arguments'
)
for entry in "${refused[@]}"; do
  call=${entry%|*} words=${entry##*|}
  if configure "$call"; then
    fail "accepted: $call"
  elif ! tr -s ' \n' '  ' <"$work/log" | grep -qF "$words"; then
    fail "$call: refused without '$words': $(grep -A3 'CMake Error' "$work/log" | head -5)"
  fi
done

configure 'deskclock_script_test(NAME t SCRIPT run.sh CASES a b ARGS x "y z" TIMEOUT 7 LABELS e2e web
  ENVIRONMENT A=1 PROPERTIES COST 3)' || fail "a good call was refused: $(cat "$work/log")"
(cd "$work/build" && ctest --show-only=json-v1) >"$work/tests.json" || fail "ctest cannot list the tests"
python3 - "$work" >"$work/tests.txt" <<'PY' || fail "ctest's list could not be read"
import json, sys
for t in json.load(open(sys.argv[1] + "/tests.json"))["tests"]:
    p = {q["name"]: q["value"] for q in t["properties"]}
    print(t["name"], t["command"][1:], p.get("SKIP_RETURN_CODE"), p.get("TIMEOUT"), p.get("LABELS"),
          p.get("ENVIRONMENT"), p.get("COST"))
PY
expected="t.a ['a', 'x', 'y z'] 77 7.0 ['e2e', 'web'] ['A=1'] 3.0
t.b ['b', 'x', 'y z'] 77 7.0 ['e2e', 'web'] ['A=1'] 3.0"
[ "$(cat "$work/tests.txt")" = "$expected" ] || fail "a good call declared:"$'\n'"$(cat "$work/tests.txt")"

[ "$failed" -eq 0 ] && echo "passed: ${#refused[@]} calls refused, one declared as asked"
exit "$failed"
