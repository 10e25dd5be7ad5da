#!/usr/bin/env bash
# Starts or stops the one wineserver a test run shares, in WINEPREFIX.
#
#   tests/windows/wineserver.sh start|stop
#
# Started persistent (-p), each program Wine runs after it costs tens of
# milliseconds instead of half a second of server start and prefix checks;
# the first start makes the prefix. Exits 77 when Wine is missing.
set -euo pipefail
here=$(dirname "$0")
if ! command -v wineserver >/dev/null 2>&1; then
  echo "wineserver.sh: Wine is missing (Debian packages wine and wine64; scripts/install-deps --test)" >&2
  exit 77
fi
: "${WINEPREFIX:?WINEPREFIX names the prefix of the tests}"
export WINEPREFIX WINEDEBUG=-all
case ${1:-} in
  start)
    mkdir -p "$WINEPREFIX"
    log=$WINEPREFIX.wineserver.log
    # A server of an earlier run that is still going would refuse a new one.
    wineserver -k >"$log" 2>&1 || true
    wineserver -w >>"$log" 2>&1 || true
    # Makes the prefix on the first run (a no-op after), under a server that
    # ends with it: a persistent server keeps the registry in memory until it
    # ends, and the installer's test copies the prefix's registry files,
    # which a fresh prefix would not have yet.
    "$here/wine-run" cmd /c exit 0 </dev/null >>"$log" 2>&1
    wineserver -w >>"$log" 2>&1 || true
    # Its output, and that of the programs Wine keeps running in the prefix
    # (services.exe, winedevice.exe, explorer.exe), goes to a log: any of
    # them holding the test's own output open would keep CTest waiting. So
    # they are started here, under the persistent server, and not by the
    # first test's program.
    wineserver -p </dev/null >>"$log" 2>&1
    "$here/wine-run" cmd /c exit 0 </dev/null >>"$log" 2>&1
    ;;
  stop) wineserver -k >>"$WINEPREFIX.wineserver.log" 2>&1 || true ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
