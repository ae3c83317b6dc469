#!/usr/bin/env bash
# Runs the screen-reader test: Kavex and kavex-server on loopback under a private X server
# and a private session bus with the accessibility bus on it; the Python client walks the
# window through AT-SPI alone. Exit 77 (skipped) when the AT-SPI tools are missing.
#   run.sh KAVEX KAVEX_SERVER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
client=$1
server=$2
# Debian's interpreter: python3-pyatspi installs for it, not for others on the PATH.
python=/usr/bin/python3

missing=()
command -v dbus-run-session >/dev/null || missing+=(dbus-run-session)
command -v Xvfb >/dev/null || missing+=(Xvfb)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi-bus-launcher)
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: the AT-SPI tools are missing: ${missing[*]} (scripts/setup installs them)"
  exit 77
fi

# A sanitized build: the X keyboard library reads a string without its end while Qt connects
# to the X server, which strict string checks report; it is none of ours, the rest stays on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

exec timeout 60 dbus-run-session -- "$python" "$here/screenreader_e2e.py" "$client" "$server"
