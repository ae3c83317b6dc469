#!/usr/bin/env bash
# Answers per second through HAProxy with 1, 2 and 3 kavex-server instances on one
# PostgreSQL (the driver lives with the server benchmarks in bench/server).
#   bench/cluster/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exec "$root/bench/server/cluster.sh" "${1:-$root/build}"
