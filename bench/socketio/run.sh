#!/usr/bin/env bash
# Loopback event throughput: our client and server beside the official Node pair, same
# machine, same event count. Prints {"kavex": {...}, "node": {...}}.
#   bench/socketio/run.sh [build dir] [events]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
events=${2:-100000}
ours=$("$build/bench/socketio/socketio_bench" "$events")
theirs=$(NODE_PATH="$root/deps/npm/node_modules" node "$root/bench/socketio/node_bench.js" "$events")
printf '{"kavex":%s,"node":%s}\n' "$ours" "$theirs"
