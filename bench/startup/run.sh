#!/usr/bin/env bash
# Start-up of the Kavex window: time from process start to the first painted main window,
# and resident memory one second later; median of 5 runs under Xvfb (offscreen without
# it), against kavex-server when it is built. Prints one JSON object.
#   bench/startup/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ -z "${KAVEX_STARTUP_INNER:-}" ] && command -v xvfb-run >/dev/null; then
  KAVEX_STARTUP_INNER=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi
[ -n "${KAVEX_STARTUP_INNER:-}" ] || export QT_QPA_PLATFORM=offscreen

client="$build/src/host/Kavex"
server="$build/server/kavex-server"
runs=5
home=$(mktemp -d)
server_pid=
cleanup() {
  [ -z "$server_pid" ] || { kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  rm -rf "$home"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 20000))
against=none
if [ -x "$server" ]; then
  HOME="$home" KAVEX_SERVER_LISTEN="127.0.0.1:$port" KAVEX_SERVER_DATA_DIR="$home/server" \
    "$server" >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && { against=kavex-server; break; }
    sleep 0.1
  done
fi

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

first_frame=() in_process=() rss=()
for run in $(seq "$runs"); do
  run_home="$home/run$run"
  mkdir -p "$run_home"
  start=$(date +%s%N)
  coproc KAVEX {
    HOME="$run_home" XDG_CONFIG_HOME="$run_home/config" XDG_RUNTIME_DIR="$run_home" \
      KAVEX_BASE_URL="http://127.0.0.1:$port" KAVEX_INSTANCE_KEY="bench-$$-$run" \
      exec "$client" --report-first-frame 2>/dev/null
  }
  pid=$KAVEX_PID
  line=
  read -r -t 30 line <&"${KAVEX[0]}" || true
  end=$(date +%s%N)
  [[ $line == first-frame* ]] || { kill "$pid" 2>/dev/null; echo "startup: no first frame in run $run" >&2; exit 1; }
  sleep 1
  rss+=("$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  first_frame+=("$(( (end - start) / 1000000 ))")
  in_process+=("${line#first-frame }")
done

printf '{"runs":%d,"against":"%s","platform":"%s","first_frame_ms_median":%s,"first_frame_ms":[%s],"from_main_ms_median":%s,"rss_kib_median":%s,"rss_kib":[%s]}\n' \
  "$runs" "$against" "${QT_QPA_PLATFORM:-xcb}" \
  "$(printf '%s\n' "${first_frame[@]}" | median)" "$(IFS=,; echo "${first_frame[*]}")" \
  "$(printf '%s\n' "${in_process[@]}" | median)" \
  "$(printf '%s\n' "${rss[@]}" | median)" "$(IFS=,; echo "${rss[*]}")"
