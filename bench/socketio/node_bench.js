// SPDX-License-Identifier: MIT
// The same measurement with the reference socket.io server and client.
//   node node_bench.js [EVENTS]              both halves in one Node process
//   node node_bench.js serve EVENTS          the server alone: prints "port N" first
//   node node_bench.js connect PORT EVENTS   the client alone, against any server
// Apart, each half times what it receives, from the first event to the last; with
// SIO_BENCH_HEAD_START_US=N after a head start of N microseconds per event, in which the
// sender writes everything (as in socketio_bench.cpp).
const http = require("http");
const { Server } = require("socket.io");
const { io } = require("socket.io-client");

const mode = ["serve", "connect"].includes(process.argv[2]) ? process.argv[2] : "both";
const rest = mode === "both" ? process.argv.slice(2) : process.argv.slice(3);
const port = mode === "connect" ? Number(rest.shift()) : 0;
const events = Math.max(1, Number(rest[0] || 100000));
const payload = (n) => ({ type: "message", value: "fragment of an answer", n });
const result = { implementation: "socket.io 4 (Node " + process.version + ")", events };
setTimeout(() => {
  result.error = "timed out";
  console.log(JSON.stringify(result));
  process.exit(1);
}, 120000).unref();

const headStartPerEventUs = Math.max(0, Number(process.env.SIO_BENCH_HEAD_START_US) || 0);
const sleep = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

// Counts arrivals; perSecond() is the rate between the first and the last one, timed after
// the sender's head start when there is one.
const arrivalClock = () => {
  let seen = 0;
  let first = 0n;
  return {
    arrive() {
      if (seen++ === 0) {
        if (headStartPerEventUs > 0) sleep((events * headStartPerEventUs) / 1000);
        first = process.hrtime.bigint();
      }
      return seen === events;
    },
    perSecond() {
      const nanos = Number(process.hrtime.bigint() - first) || 1;
      return events > 1 ? Math.round(((events - 1) * 1e9) / nanos) : 0;
    },
  };
};

const newServer = () => {
  const httpServer = http.createServer();
  return { httpServer, server: new Server(httpServer, { transports: ["websocket"] }) };
};

const connect = (to) => io("http://127.0.0.1:" + to, { transports: ["websocket"] });

if (mode === "serve") {
  const { httpServer, server } = newServer();
  const arrivals = arrivalClock();
  server.on("connection", (socket) => {
    socket.on("disconnect", () => {
      console.log(JSON.stringify(result));
      process.exit(0);
    });
    socket.on("tick", () => {
      if (arrivals.arrive()) {
        result.clientToServerPerSec = arrivals.perSecond();
        for (let i = 0; i < events; i += 1) socket.emit("response", payload(i));
      }
    });
  });
  httpServer.listen(0, "127.0.0.1", () => console.log("port " + httpServer.address().port));
} else if (mode === "connect") {
  const arrivals = arrivalClock();
  const client = connect(port);
  client.on("response", () => {
    if (arrivals.arrive()) {
      result.serverToClientPerSec = arrivals.perSecond();
      client.disconnect();
      console.log(JSON.stringify(result));
      setTimeout(() => process.exit(0), 50);
    }
  });
  client.on("connect", () => {
    for (let i = 0; i < events; i += 1) client.emit("tick", payload(i));
  });
} else {
  const { httpServer, server } = newServer();
  httpServer.listen(0, "127.0.0.1", () => {
    let start = 0;
    let atServer = 0;
    let atClient = 0;
    server.on("connection", (socket) => {
      socket.on("tick", () => {
        if (++atServer === events) {
          result.clientToServerPerSec = Math.round((events * 1000) / (Date.now() - start));
          start = Date.now();
          for (let i = 0; i < events; i += 1) socket.emit("response", payload(i));
        }
      });
    });
    const client = connect(httpServer.address().port);
    client.on("response", () => {
      if (++atClient === events) {
        result.serverToClientPerSec = Math.round((events * 1000) / (Date.now() - start));
        console.log(JSON.stringify(result));
        process.exit(0);
      }
    });
    client.on("connect", () => {
      start = Date.now();
      for (let i = 0; i < events; i += 1) client.emit("tick", payload(i));
    });
  });
}
