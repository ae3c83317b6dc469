#!/usr/bin/env bash
# Streams an answer growing to 128 KB in 1,000 fragments through parse + layout + paint,
# incrementally and (sampled) as a full re-render per fragment. Prints one JSON object.
#   bench/rendering/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
QT_QPA_PLATFORM=offscreen "$build/bench/rendering/rendering_bench"
