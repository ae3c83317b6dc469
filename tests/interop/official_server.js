// SPDX-License-Identifier: MIT
// The reference Socket.IO server, for our client to talk to. Prints {"port":N} once it
// listens, then one JSON line per thing worth checking. Stops by itself after a while.
const http = require("http");
const { Server } = require("socket.io");

const pingInterval = Number(process.env.PING_INTERVAL || 100);
const io = new Server({ pingInterval, pingTimeout: 1000, transports: ["websocket"] });
const report = (entry) => process.stdout.write(JSON.stringify(entry) + "\n");
const expectedBytes = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 31) % 256));
let connections = 0;

io.on("connection", (socket) => {
  connections += 1;
  socket.emit("welcome", { connections, id: socket.id });
  socket.conn.on("packet", (packet) => {
    if (packet.type === "pong") report({ pong: socket.id });
  });
  socket.on("plain", (...args) => socket.emit("plain-echo", ...args));
  socket.on("/query", (query) => {
    const body = query && query.body;
    const file = body && body.file;
    socket.emit("query-seen", {
      keys: body ? Object.keys(body) : [],
      fileOk: Buffer.isBuffer(file) && file.equals(expectedBytes),
      fileSize: Buffer.isBuffer(file) ? file.length : -1,
    });
  });
  socket.on("/query/abort", () => socket.emit("aborted"));
  socket.on("bytes?", () => socket.emit("bytes", { head: Buffer.from([0, 1, 2, 255]), n: 4 }));
  socket.on("alive?", () => socket.emit("alive", { id: socket.id, connected: socket.connected }));
  socket.on("drop-transport", () => socket.conn.close());
  socket.on("dismiss", () => socket.disconnect());
  socket.on("disconnect", (reason) => report({ disconnect: reason, id: socket.id }));
});

const httpServer = http.createServer();
io.attach(httpServer);
httpServer.listen(0, "127.0.0.1", () => report({ port: httpServer.address().port }));
setTimeout(() => process.exit(0), Number(process.env.LIFETIME_MS || 60000)).unref();
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
