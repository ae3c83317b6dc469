#!/usr/bin/env bash
# kavex-server under many concurrent answers from the demo model at its pace (35 ms per
# fragment), beside a plain Node socket.io server speaking the same channel with nothing
# stored, driven by the same clients in the same run. For each size it prints the fragment
# gaps (p50, p99, max), answers per second, errors and peak server RSS of both servers and
# ours over Node's.
#   bench/server/run.sh [build dir] [--quick|--long]
#   default: 100 and 1000 connections, two questions each; --quick (CI, < 60 s): 1000
#   connections, one question each; --long: 1000 (three questions) and 10,000 (two).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
mode=${1:---default}
driver="$build/bench/server/server_load"
server="$build/server/kavex-server"
control="$root/bench/server/node_control.js"
export NODE_PATH="$root/deps/npm/node_modules"
# Every connection holds a descriptor in the driver and in each server.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
# Thousands of connects at once overflow the kernel's SYN and accept queues before either
# server sees them ("SYN flooding" in the kernel log), and the run then measures its own
# connect storm. As root the queues are raised for the run and put back afterwards.
restore=()
if [ "$(id -u)" = 0 ] && command -v sysctl >/dev/null; then
  for key in net.core.somaxconn net.ipv4.tcp_max_syn_backlog; do
    old=$(sysctl -n "$key" 2>/dev/null) || continue
    if [ "$old" -lt 65535 ] && sysctl -qw "$key=65535" 2>/dev/null; then
      restore+=("$key=$old")
    fi
  done
fi
put_back() { [ ${#restore[@]} -eq 0 ] || sysctl -qw "${restore[@]}" >/dev/null 2>&1 || true; }
trap put_back EXIT
run() { "$driver" "$server" "$control" "$@" || true; }
case $mode in
  --quick) printf '{"n1000":%s}\n' "$(run 1000 1)" ;;
  --long) printf '{"n1000":%s,"n10000":%s}\n' "$(run 1000 3)" "$(run 10000 2)" ;;
  *) printf '{"n100":%s,"n1000":%s}\n' "$(run 100 2)" "$(run 1000 2)" ;;
esac
