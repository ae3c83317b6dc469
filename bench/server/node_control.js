// SPDX-License-Identifier: MIT
// The control for the server load bench: the reference socket.io 4 server speaking the
// answer channel as kavex-server does ("/query" → "response" msg-id, a "message" per
// fragment at the demo model's pace, "chat", then "end"), with nothing stored. The answer
// is kavex-server's own demo text, handed over by the bench as a file in which a control
// character stands for the quoted question.
//   node node_control.js ANSWER_TEMPLATE_FILE [delay ms]
// Prints "port N" once listening on 127.0.0.1.
const fs = require("fs");
const http = require("http");
const { Server } = require("socket.io");

const template = fs.readFileSync(process.argv[2], "utf8");
const delayMs = Number(process.argv[3] || 35);
const maxPromptChars = 400;

// A word with its spacing, as the demo model streams it.
function fragmentsOf(text) {
  const fragments = [];
  let current = "";
  for (let i = 0; i < text.length; i += 1) {
    current += text[i];
    const atSpace = /\s/.test(text[i]);
    const nextIsWord = i + 1 < text.length && !/\s/.test(text[i + 1]);
    if (atSpace && nextIsWord) {
      fragments.push(current);
      current = "";
    }
  }
  if (current) fragments.push(current);
  return fragments;
}

function answerTo(prompt) {
  let text = String(prompt).trim();
  if (text.length > maxPromptChars) text = text.slice(0, maxPromptChars) + "…";
  const quoted = text
    .split("\n")
    .map((line) => "> " + line)
    .join("\n");
  return template.replace("\u0001", () => quoted.slice(2));
}

let nextPairId = 1;
const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ["websocket"], maxHttpBufferSize: 11e6 });

io.on("connection", (socket) => {
  let running = null;
  socket.on("/query", (request) => {
    if (running) {
      socket.emit("error", { message: "На этом соединении уже идёт ответ." });
      return;
    }
    const body = (request && request.body) || {};
    const fragments = fragmentsOf(answerTo(body.prompt || ""));
    const pairId = nextPairId++;
    socket.emit("response", { type: "msg-id", value: pairId });
    let index = 0;
    const finish = () => {
      clearInterval(running);
      running = null;
      const now = new Date().toISOString();
      socket.emit("response", {
        type: "chat",
        value: { id: "c" + pairId, name: "Вопрос", createdAt: now, updatedAt: now, isNewChat: true },
      });
    };
    running = setInterval(() => {
      if (index < fragments.length) {
        socket.emit("response", { type: "message", value: fragments[index++] });
        return;
      }
      finish();
      socket.emit("end");
    }, delayMs);
  });
  socket.on("/query/abort", () => {
    if (!running) return;
    clearInterval(running);
    running = null;
    socket.emit("aborted");
  });
  socket.on("disconnect", () => {
    if (running) clearInterval(running);
    running = null;
  });
});

// The same listen queue as kavex-server asks for (the system's largest), not Node's 511.
httpServer.listen({ port: 0, host: "127.0.0.1", backlog: 65535 }, () => {
  process.stdout.write("port " + httpServer.address().port + "\n");
});
process.on("SIGTERM", () => process.exit(0));
