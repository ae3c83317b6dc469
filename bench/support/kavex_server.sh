# Sourced by the bench scripts that run the application against a real kavex-server.

# kavex_server_home: a throw-away home in $home and a random loopback port in $port; when
# the script exits, the server is stopped and the home removed.
kavex_server_home() {
  home=$(mktemp -d)
  port=$((20000 + RANDOM % 20000))
  trap 'kavex_server_stop; rm -rf "$home"' EXIT
}

# kavex_server_start BINARY HOME PORT LOG: starts the server on 127.0.0.1:PORT with its
# home in HOME and its data in HOME/server, output to LOG; sets server_pid. Succeeds once
# the port accepts connections, fails when it does not within five seconds.
kavex_server_start() {
  HOME="$2" KAVEX_SERVER_LISTEN="127.0.0.1:$3" KAVEX_SERVER_DATA_DIR="$2/server" \
    "$1" >"$4" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$3") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Ends the server kavex_server_start started, if any, and waits for it.
kavex_server_stop() {
  [ -z "${server_pid:-}" ] || { kill -TERM "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
  server_pid=
}
