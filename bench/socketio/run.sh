#!/usr/bin/env bash
# Loopback event throughput of our client and server beside the official Node pair: each
# pair in one process, then every client against every server in two processes, where the
# receiving side times what it receives. The ratios set each of ours against the Node peer
# in the same place: e.g. "clientFromNodeServer" is our client's receive rate from the Node
# server over the Node client's. The pairings run twice: paced, where the receiver takes the
# events as they come, and buffered, where it first waits until the sender has written them
# all (SIO_BENCH_HEAD_START_US: the receiver's wait per event, longer than either sender
# needs; the Node client takes about 9 us). A receiver faster than its sender only keeps the sender's pace, so the "...From..."
# ratios (what a receiver can take) come from the buffered runs, and the "...To..." ratios
# (how fast our sender gets its events into a Node receiver) from the paced ones.
# Prints one JSON object. Without --quick: 100,000 events and five rounds, medians printed.
#   bench/socketio/run.sh [build dir] [--quick] [events]   --quick: 30,000 events, three rounds
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
events=100000 rounds=5 head_start_us=25
if [ "${1:-}" = "--quick" ]; then
  events=30000 rounds=3
  shift
fi
events=${1:-$events}
export NODE_PATH="$root/deps/npm/node_modules"
ours=("$build/bench/socketio/socketio_bench")
theirs=(node "$root/bench/socketio/node_bench.js")

peer() { # kavex|node → its command
  if [ "$1" = kavex ]; then echo ours; else echo theirs; fi
}

# One client against one server: prints the two JSON lines, server's first.
pairing() {
  local -n client_cmd=$(peer "$1")
  local -n server_cmd=$(peer "$2")
  local out port= server_pid
  out=$(mktemp)
  "${server_cmd[@]}" serve "$events" >"$out" &
  server_pid=$!
  for _ in $(seq 300); do
    port=$(sed -n 's/^port //p' "$out")
    [ -z "$port" ] || break
    sleep 0.1
  done
  [ -n "$port" ] || { kill "$server_pid" 2>/dev/null; echo "socketio: $2 server did not start" >&2; return 1; }
  local client_line
  client_line=$("${client_cmd[@]}" connect "$port" "$events" | tail -n 1)
  wait "$server_pid" || true
  tail -n 1 "$out"
  echo "$client_line"
  rm -f "$out"
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
# Odd rounds run the pairings in the other order, so that a drift in the machine's load
# does not always fall on the same pairing.
order=("kavex kavex" "kavex node" "node kavex" "node node")
for round in $(seq "$rounds"); do
  printf '{"round":"inProcess","kavex":%s,"node":%s}\n' \
    "$("${ours[@]}" "$events")" "$("${theirs[@]}" "$events")" >>"$results"
  pairs=("${order[@]}")
  [ $((round % 2)) -eq 1 ] || pairs=("${order[3]}" "${order[2]}" "${order[1]}" "${order[0]}")
  for pacing in paced buffered; do
    wait_us=0
    [ "$pacing" = paced ] || wait_us=$head_start_us
    for pair in "${pairs[@]}"; do
      read -r client server <<<"$pair"
      mapfile -t lines < <(SIO_BENCH_HEAD_START_US=$wait_us pairing "$client" "$server")
      printf '{"round":"%s","client":"%s","server":"%s","atServer":%s,"atClient":%s}\n' \
        "$pacing" "$client" "$server" "${lines[0]}" "${lines[1]}" >>"$results"
    done
  done
done

# Medians over the rounds, then the ratios.
node - "$results" "$events" "$rounds" <<'EOF'
const fs = require("fs");
const [file, events, rounds] = process.argv.slice(2);
const rows = fs.readFileSync(file, "utf8").trim().split("\n").map((l) => JSON.parse(l));
const median = (values) => {
  const sorted = values.filter((v) => typeof v === "number").sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : null;
};
const inProcess = {};
for (const who of ["kavex", "node"]) {
  const runs = rows.filter((r) => r.round === "inProcess").map((r) => r[who]);
  inProcess[who] = {
    implementation: runs[0].implementation,
    clientToServerPerSec: median(runs.map((r) => r.clientToServerPerSec)),
    serverToClientPerSec: median(runs.map((r) => r.serverToClientPerSec)),
  };
}
const pairings = (pacing) => {
  const apart = {};
  for (const client of ["kavex", "node"]) {
    for (const server of ["kavex", "node"]) {
      const runs = rows.filter((r) => r.round === pacing && r.client === client && r.server === server);
      apart[client + "Client_" + server + "Server"] = {
        clientToServerPerSec: median(runs.map((r) => r.atServer.clientToServerPerSec)),
        serverToClientPerSec: median(runs.map((r) => r.atClient.serverToClientPerSec)),
      };
    }
  }
  return apart;
};
const apart = pairings("paced");
const buffered = pairings("buffered");
const ratio = (a, b) => (a && b ? Math.round((a / b) * 100) / 100 : null);
const nn = apart.nodeClient_nodeServer;
const kn = apart.kavexClient_nodeServer;
const nk = apart.nodeClient_kavexServer;
const kk = apart.kavexClient_kavexServer;
const ratios = {
  // The four places where one of ours meets a Node peer, each over the Node pair there.
  clientFromNodeServer: ratio(
    buffered.kavexClient_nodeServer.serverToClientPerSec,
    buffered.nodeClient_nodeServer.serverToClientPerSec,
  ),
  serverFromNodeClient: ratio(
    buffered.nodeClient_kavexServer.clientToServerPerSec,
    buffered.nodeClient_nodeServer.clientToServerPerSec,
  ),
  clientToNodeServer: ratio(kn.clientToServerPerSec, nn.clientToServerPerSec),
  serverToNodeClient: ratio(nk.serverToClientPerSec, nn.serverToClientPerSec),
  oursApartClientToServer: ratio(kk.clientToServerPerSec, nn.clientToServerPerSec),
  oursApartServerToClient: ratio(kk.serverToClientPerSec, nn.serverToClientPerSec),
  oursInProcessClientToServer: ratio(inProcess.kavex.clientToServerPerSec, inProcess.node.clientToServerPerSec),
  oursInProcessServerToClient: ratio(inProcess.kavex.serverToClientPerSec, inProcess.node.serverToClientPerSec),
};
const errors = rows.flatMap((r) => [r.kavex, r.node, r.atServer, r.atClient]).filter((r) => r && r.error);
console.log(JSON.stringify({
  events: Number(events), rounds: Number(rounds), inProcess, apart, buffered, ratios,
  ...(errors.length ? { errors: errors.map((e) => e.implementation + ": " + e.error) } : {}),
}));
EOF
