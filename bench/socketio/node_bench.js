// SPDX-License-Identifier: MIT
// The same measurement with the reference socket.io server and client in one Node process.
const http = require("http");
const { Server } = require("socket.io");
const { io } = require("socket.io-client");

const events = Number(process.argv[2] || 100000);
const payload = (n) => ({ type: "message", value: "fragment of an answer", n });
const result = { implementation: "socket.io 4 (Node " + process.version + ")", events };
const httpServer = http.createServer();
const server = new Server(httpServer, { transports: ["websocket"] });
setTimeout(() => {
  result.error = "timed out";
  console.log(JSON.stringify(result));
  process.exit(1);
}, 120000).unref();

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
  const client = io("http://127.0.0.1:" + httpServer.address().port, { transports: ["websocket"] });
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
