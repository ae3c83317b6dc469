// SPDX-License-Identifier: MIT
// The reference Socket.IO client against our server (address in argv[2]). Walks through a
// fixed conversation, prints one JSON line per step and exits 0 only if every step passed.
const { io } = require("socket.io-client");

const url = process.argv[2];
const pingInterval = Number(process.env.PING_INTERVAL || 100);
const report = (entry) => process.stdout.write(JSON.stringify(entry) + "\n");
const fail = (why) => {
  report({ fail: why });
  process.exit(1);
};
setTimeout(() => fail("timed out"), Number(process.env.LIFETIME_MS || 15000));

const socket = io(url, { transports: ["websocket"], reconnection: false });
const upload = Buffer.from(Array.from({ length: 70000 }, (_, i) => (i * 31) % 256));
const waitFor = (event) => new Promise((resolve) => socket.once(event, (...args) => resolve(args)));
let disconnects = 0;
socket.on("disconnect", (reason) => {
  disconnects += 1;
  report({ disconnect: reason });
});
socket.on("connect_error", (error) => fail("connect_error " + error.message));

socket.once("connect", async () => {
  report({ step: "handshake", id: socket.id, transport: socket.io.engine.transport.name });

  socket.emit("hello", { b: 1, a: [true, null, "Привет"] });
  const [welcome] = await waitFor("welcome");
  if (welcome.echo.a[2] !== "Привет" || Object.keys(welcome.echo).join() !== "b,a") {
    fail("event echo " + JSON.stringify(welcome));
  }
  report({ step: "events" });

  socket.emit("upload", { name: "p.png", file: upload });
  const [verdict] = await waitFor("upload-seen");
  if (!verdict.ok) fail("upload " + JSON.stringify(verdict));
  socket.emit("send-bytes");
  const [bytes] = await waitFor("bytes");
  if (!Buffer.isBuffer(bytes.data) || !bytes.data.equals(Buffer.from([0, 1, 2, 255]))) {
    fail("bytes " + JSON.stringify(bytes));
  }
  report({ step: "binary" });

  const acked = await socket.timeout(2000).emitWithAck("sum", 2, 3);
  if (acked !== 5) fail("ack " + acked);
  report({ step: "ack" });

  let pings = 0;
  socket.io.engine.on("ping", () => (pings += 1));
  await new Promise((resolve) => setTimeout(resolve, pingInterval * 8));
  if (pings < 4 || disconnects !== 0 || !socket.connected) fail("heartbeat pings=" + pings);
  report({ step: "heartbeat", pings });

  socket.disconnect();
  report({ step: "closed" });
  process.exit(0);
});
