#!/usr/bin/env bash
# Opens a long chat in the message list, at 500 and at 5000 stored question/answer pairs:
# time to lay out and paint the first frame at the chat's end, a state handed over again
# while the last answer streams, frame time while scrolling up through it, resident memory.
# Prints one JSON object.
#   bench/chat/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
list_500=$(QT_QPA_PLATFORM=offscreen "$build/bench/chat/chat_bench" 500)
list_5000=$(QT_QPA_PLATFORM=offscreen "$build/bench/chat/chat_bench" 5000)
printf '{"list_500":%s,"list_5000":%s,"goal_open_ms":{"500":100,"5000":150}}\n' \
  "$list_500" "$list_5000"
