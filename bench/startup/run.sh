#!/usr/bin/env bash
# Start-up of the Kavex window beside its floor, an empty Qt Widgets window: time from
# process start to the first painted main window, and resident memory one second later;
# beside them the time to Kavex's first pixels on screen, its splash (the floor's first
# paint is its window);
# medians, the two programs launched in turn, under Xvfb (offscreen without it), Kavex
# against kavex-server when it is built. Prints one JSON object.
#   bench/startup/run.sh [build dir] [--quick | --long]
#     --quick  3 launches of each
#     --long   9 launches of each, then 500 launches of the sanitizer build of Kavex
#              (build-sanitize, or KAVEX_SANITIZE_BUILD) that each must reach the first
#              frame and end cleanly; the output of every failed launch is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
mode=${1:-normal}
if [ -z "${KAVEX_STARTUP_INNER:-}" ] && command -v xvfb-run >/dev/null; then
  # -noreset: by default Xvfb starts over each time its last client leaves, and a program
  # that connects during that moment cannot open the display; Qt then aborts at once.
  KAVEX_STARTUP_INNER=1 exec xvfb-run -a -s "-noreset -screen 0 1280x800x24" "$0" "$build" "$@"
fi
[ -n "${KAVEX_STARTUP_INNER:-}" ] || export QT_QPA_PLATFORM=offscreen

client="$build/src/host/Kavex"
floor="$build/bench/startup/startup_empty_window"
server="$build/server/kavex-server"
sanitized="${KAVEX_SANITIZE_BUILD:-$root/build-sanitize}/src/host/Kavex"
case "$mode" in
  --quick) runs=3 launches=0 ;;
  --long) runs=9 launches=500 ;;
  *) runs=5 launches=0 ;;
esac
. "$root/bench/support/kavex_server.sh"
kavex_server_home
against=none
if [ -x "$server" ]; then
  kavex_server_start "$server" "$home" "$port" /dev/null && against=kavex-server
fi

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# launch PROGRAM TAG RSS_WAIT: starts it in a fresh home, waits for its first frame, then
# (after RSS_WAIT seconds) ends it. Sets first_ms, main_ms, splash_ms (from main, empty when
# the program shows none), rss_kib and status; the program's standard error goes to
# $home/TAG.err.
launch() {
  local program=$1 tag=$2 rss_wait=$3 run_home="$home/$2" line= start end pid
  mkdir -p "$run_home"
  start=$(date +%s%N)
  coproc LAUNCHED {
    HOME="$run_home" XDG_CONFIG_HOME="$run_home/config" XDG_RUNTIME_DIR="$run_home" \
      KAVEX_BASE_URL="http://127.0.0.1:$port" KAVEX_INSTANCE_KEY="bench-$$-$tag" \
      exec "$program" --report-first-frame 2>"$run_home.err"
  }
  pid=$LAUNCHED_PID
  splash_ms=
  while read -r -t 60 line <&"${LAUNCHED[0]}" && [[ $line == first-splash* ]]; do
    splash_ms=${line#first-splash }
  done
  end=$(date +%s%N)
  first_ms=$(((end - start) / 1000000)) main_ms= rss_kib= status=
  if [[ $line == first-frame* ]]; then
    main_ms=${line#first-frame }
    sleep "$rss_wait"
    rss_kib=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    kill -TERM "$pid" 2>/dev/null || true
  else
    # Hung: no frame within the wait. It and what it started go, so the loop goes on.
    pkill -KILL -P "$pid" 2>/dev/null || true
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null && status=0 || status=$?
  [[ $line == first-frame* ]] || status="no first frame (exit $status)"
}

# A launch that never painted: its status and the end of what it wrote, then stop.
failed() {
  echo "startup: $1 did not paint: $status" >&2
  tail -n 20 "$2" >&2 || true
  exit 1
}

kavex_first=() kavex_main=() kavex_rss=() kavex_paint=() floor_first=() floor_main=() floor_rss=()
for run in $(seq "$runs"); do
  launch "$floor" "floor$run" 1
  [ -n "$main_ms" ] || failed "the empty window (run $run)" "$home/floor$run.err"
  floor_first+=("$first_ms") floor_main+=("$main_ms") floor_rss+=("$rss_kib")
  launch "$client" "kavex$run" 1
  [ -n "$main_ms" ] || failed "Kavex (run $run)" "$home/kavex$run.err"
  kavex_first+=("$first_ms") kavex_main+=("$main_ms") kavex_rss+=("$rss_kib")
  # The splash's paint on the same clock as first_ms: process start to first pixels.
  [ -z "$splash_ms" ] || kavex_paint+=("$((first_ms - main_ms + splash_ms))")
done

summary() { # NAME FIRST MAIN RSS [PAINT] (comma lists)
  local first main rss paint=
  first=$(tr , '\n' <<<"$2" | median) main=$(tr , '\n' <<<"$3" | median)
  rss=$(tr , '\n' <<<"$4" | median)
  [ -z "${5:-}" ] || paint=$(printf ',"first_paint_ms_median":%s,"first_paint_ms":[%s]' \
    "$(tr , '\n' <<<"$5" | median)" "$5")
  printf '"%s":{"first_frame_ms_median":%s,"first_frame_ms":[%s],"from_main_ms_median":%s%s,"rss_kib_median":%s,"rss_kib":[%s]}' \
    "$1" "$first" "$2" "$main" "$paint" "$rss" "$4"
}
join() { local IFS=,; echo "$*"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
k_first=$(printf '%s\n' "${kavex_first[@]}" | median) f_first=$(printf '%s\n' "${floor_first[@]}" | median)
k_rss=$(printf '%s\n' "${kavex_rss[@]}" | median) f_rss=$(printf '%s\n' "${floor_rss[@]}" | median)
k_paint=0
[ "${#kavex_paint[@]}" -eq 0 ] || k_paint=$(printf '%s\n' "${kavex_paint[@]}" | median)

# Launches under the sanitizers: each must paint and then end on SIGTERM without a report.
sanitized_json=
if [ "$launches" -gt 0 ]; then
  [ -x "$sanitized" ] || { echo "startup: no sanitizer build at $sanitized" >&2; exit 1; }
  # Strict string checks report libxkbcommon-x11's strndup of a buffer without a NUL before
  # our code runs, so under X every launch would fail; the later option wins.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
  failures=() kept="$root/build/startup-failures"
  rm -rf "$kept"
  for i in $(seq "$launches"); do
    launch "$sanitized" "sanitized$i" 0
    if [ "$status" != 0 ] && [ "$status" != 143 ] || grep -q "ERROR: \|runtime error:" "$home/sanitized$i.err"; then
      mkdir -p "$kept"
      cp "$home/sanitized$i.err" "$kept/launch$i.err"
      failures+=("\"$i: $status\"")
    fi
    rm -rf "$home/sanitized$i" "$home/sanitized$i.err"
  done
  sanitized_json=$(printf ',"sanitized":{"launches":%d,"failures":%d,"failed":[%s],"logs":"%s"}' \
    "$launches" "${#failures[@]}" "$(join "${failures[@]}")" "$kept")
fi

# firstFrame: Kavex's main window against the floor's; firstPaint: Kavex's first pixels (the
# splash) against the floor's (its window).
printf '{"runs":%d,"against":"%s","platform":"%s",%s,%s,"ratios":{"firstFrame":%s,"firstPaint":%s,"rss":%s}%s}\n' \
  "$runs" "$against" "${QT_QPA_PLATFORM:-xcb}" \
  "$(summary kavex "$(join "${kavex_first[@]}")" "$(join "${kavex_main[@]}")" "$(join "${kavex_rss[@]}")" "$(join "${kavex_paint[@]}")")" \
  "$(summary emptyWindow "$(join "${floor_first[@]}")" "$(join "${floor_main[@]}")" "$(join "${floor_rss[@]}")")" \
  "$(ratio "$k_first" "$f_first")" "$(ratio "$k_paint" "$f_first")" "$(ratio "$k_rss" "$f_rss")" "$sanitized_json"
