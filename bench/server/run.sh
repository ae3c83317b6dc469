#!/usr/bin/env bash
# Answers per second and fragment gaps of kavex-server under 100 and 1000 concurrent
# connections on loopback. Prints {"n100": {...}, "n1000": {...}}.
#   bench/server/run.sh [build dir] [questions per connection]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
questions=${2:-3}
driver="$build/bench/server/server_load"
server="$build/server/kavex-server"
small=$("$driver" "$server" 100 "$questions")
large=$("$driver" "$server" 1000 "$questions")
printf '{"n100":%s,"n1000":%s}\n' "$small" "$large"
