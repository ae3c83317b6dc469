#!/usr/bin/env bash
# Opens a chat of 500 stored question/answer pairs in the message list: time to lay out
# and paint the first frame, frame time while scrolling through it, resident memory.
# Prints one JSON object.
#   bench/chat/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
QT_QPA_PLATFORM=offscreen "$build/bench/chat/chat_bench"
