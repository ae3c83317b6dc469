#!/usr/bin/env bash
# Opens a long chat in the message list, at 500 and at 5000 stored question/answer pairs:
# time to lay out and paint the first frame at the chat's end, a state handed over again
# while the last answer streams, find in the conversation (search and marks, stepping on,
# a match far up), frame time while scrolling up through it, resident memory.
# Then the whole application (when kavex-server is built): signed in to an account whose
# 500-pair chat is opened from the history, its resident memory once settled, under Xvfb
# when it is there. Prints one JSON object.
#   bench/chat/run.sh [build dir]      BENCH_APP_ONLY=1: the application part alone
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
[ -n "${BENCH_APP_ONLY:-}" ] && list_500=null || list_500=$(QT_QPA_PLATFORM=offscreen "$build/bench/chat/chat_bench" 500)
[ -n "${BENCH_APP_ONLY:-}" ] && list_5000=null || list_5000=$(QT_QPA_PLATFORM=offscreen "$build/bench/chat/chat_bench" 5000)

app=null
server="$build/server/kavex-server"
if [ -x "$server" ]; then
  . "$root/bench/support/kavex_server.sh"
  kavex_server_home
  kavex_server_start "$server" "$home" "$port" "$home/server.log" || true
  # Signs an account up on the website and files a chat of 500 pairs for it, as a long
  # conversation stored by the server would be; prints the account's kavex:// link.
  link=$(python3 - "http://127.0.0.1:$port" "$home/server/kavex.sqlite" 500 <<'PY'
import hashlib, http.cookiejar, re, secrets, sqlite3, sys, urllib.error, urllib.parse, urllib.request
from datetime import datetime, timedelta, timezone

origin, database, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])

class KeepRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None

web = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()), KeepRedirect)
page = web.open(origin + "/login?from=/app/link", timeout=10).read().decode()
csrf = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
form = {"csrf": csrf, "from": "/app/link", "name": "Бенч", "email": "bench@example.org",
        "password": "bench long chat"}
try:
    web.open(origin + "/signup", urllib.parse.urlencode(form).encode(), timeout=10)
    sys.exit("bench: the sign-up did not answer with a link to the app")
except urllib.error.HTTPError as answer:
    link = answer.headers.get("Location", "")
user = re.fullmatch(r"kavex://auth\?userId=([a-zA-Z0-9]+)", link)
if not user:
    sys.exit("bench: the sign-up answered " + repr(link))

def answer_text(i):
    text = "".join("Абзац %d ответа %d. Здесь несколько предложений, чтобы строки переносились "
                   "по ширине колонки, как в обычном ответе **модели**.\n\n" % (p, i) for p in range(4))
    if i % 5 == 0:
        text += "- первый пункт\n- второй пункт с `кодом`\n- третий пункт\n\n"
    if i % 7 == 0:
        text += "$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\n$$\n\n"
    if i % 11 == 0:
        text += "```python\ndef f(x):\n    return x * %d\n```\n\n" % i
    return text.strip()

start = datetime.now(timezone.utc) - timedelta(hours=2)
stamp = lambda t: t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
chat = secrets.token_hex(16)
with sqlite3.connect(database, timeout=10) as db:
    # The link carries a device key; the chat belongs to the account it stands for.
    digest = hashlib.sha256(user.group(1).encode()).hexdigest()
    found = db.execute("SELECT account_id FROM devices WHERE key_hash = ?", (digest,)).fetchone()
    if not found:
        sys.exit("bench: the sign-up's key names no account")
    account = found[0]
    db.execute("INSERT INTO chats (id, user_id, name, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
               (chat, account, "Длинный чат", stamp(start), stamp(start)))
    db.executemany("INSERT INTO pairs (chat_id, user_id, question, response, model, complete, created_at) "
                   "VALUES (?, ?, ?, ?, ?, 1, ?)",
                   [(chat, account, "Вопрос номер %d: как это работает?" % i, answer_text(i),
                     "demo", stamp(start + timedelta(seconds=i))) for i in range(pairs)])
print(link)
PY
)
  run_app=("$build/bench/chat/app_chat_bench" "$link" 500)
  if command -v xvfb-run >/dev/null; then
    run_app=(xvfb-run -a -s "-screen 0 1280x800x24" "${run_app[@]}")
  else
    export QT_QPA_PLATFORM=offscreen
  fi
  app=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
    KAVEX_BASE_URL="http://127.0.0.1:$port" KAVEX_INSTANCE_KEY="bench-chat-$$" \
    timeout 120 "${run_app[@]}" 2>"$home/app.log") || { app=null; cat "$home/app.log" >&2; }
  [ -n "$app" ] || app=null
fi
printf '{"list_500":%s,"list_5000":%s,"app_500":%s,"goal_open_ms":{"500":100,"5000":150},"goal_app_rss_mb":90}\n' \
  "$list_500" "$list_5000" "$app"
