#!/usr/bin/env bash
# Streams an answer growing to 128 KB in 1,000 fragments through parse + layout + paint,
# incrementally and (sampled) as a full re-render per fragment, then its last 100 fragments
# at 50 a second with the event loop running; then one growing to 1 MB in fragments of the
# same size ("long"), wall clock and thread CPU time per fragment. Prints one JSON object.
#   bench/rendering/run.sh [build dir] [--quick]   --quick: 16 KB and 64 KB answers, for CI
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
QT_QPA_PLATFORM=offscreen "$build/bench/rendering/rendering_bench" "$@"
