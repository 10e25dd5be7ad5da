#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs web_test.mjs (the web build in real browsers) with Debian's node, or
# skips when node is missing. Usage: web_test.sh BROWSER.GROUP SITE DESKCLOCK SCREEN_CHECK.
set -euo pipefail
command -v node >/dev/null || { echo "SKIP: node is missing: scripts/install-deps --test installs it"; exit 77; }
exec node "$(dirname "$0")/web_test.mjs" "$@"
