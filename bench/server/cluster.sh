#!/usr/bin/env bash
# Answers per second through HAProxy with 1, 2 and 3 kavex-server instances on one local
# PostgreSQL, from one load run. Needs PostgreSQL and HAProxy (scripts/setup).
#   bench/server/cluster.sh [build dir] [connections] [questions per connection]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
"$build/bench/server/cluster_load" "$build/server/kavex-server" "$root/deploy/haproxy.cfg" \
  "${2:-300}" "${3:-5}"
