// SPDX-License-Identifier: MIT
// kavex-server as a process: its command line, persistence across restarts, a kill -9 in
// the middle of an answer, an orderly stop on SIGTERM, and what its log leaves out.
#include "ServerFixture.h"
#include "socketio/Client.h"

#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace kavex::server::testing;

namespace {

// All questions in this file are asked under this one id, so storedPairs() can find every chat
// through it. The log test also searches the server's output for it.
const QString kUser = QStringLiteral("temp-user-cprocess0001");
const QString kSecretPrompt = QStringLiteral("Секретный вопрос 4711");

// Binding to port 0 lets the system pick an unused port. The probe closes its socket on return, so
// a server process can then listen on that number. Tests keep the number in a variable because the
// restarted server has to come up on the same one.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One question on its own connection, recording what came back.
struct Question {
    // The handlers below capture `this`, so a Question has to stay where it was constructed and
    // must not be copied or moved.
    std::unique_ptr<sio::Client> client;
    QStringList events;
    QString text;

    Question(const QString& origin, const QString& prompt) {
        client = std::make_unique<sio::Client>(QUrl(QStringLiteral("ws") + origin.mid(4)));
        client->on("response", [this](const sio::Args& args) {
            // The type of each response goes into the list, but only "message" adds to the text,
            // so `text` is the fragments joined in order of arrival.
            events.append(args.at(0)["type"].toString());
            if (events.last() == QLatin1String("message")) {
                text += args.at(0)["value"].toString();
            }
        });
        // The two endings are events of their own, not types of "response". They go into the same
        // list so that one lookup tells how the answer ended.
        client->on("end", [this](const sio::Args&) { events.append("end"); });
        client->on("aborted", [this](const sio::Args&) { events.append("aborted"); });
        // Sent last, after all handlers are attached, so that no reply goes unheard. The null
        // chatId ties the question to no existing chat.
        client->emitEvent("/query", {sio::Object{{"body", sio::Object{{"prompt", prompt},
                                                                      {"model", "kavex-demo"},
                                                                      {"userId", kUser},
                                                                      {"chatId", nullptr},
                                                                      {"sourceType", "mac"}}}}});
    }
    [[nodiscard]] int fragments() const { return int(events.count("message")); }
};

// Runs the real server binary for as long as the object lives. The constructor only launches it,
// so waitUntilReady() must succeed before anything is sent. To end it in an orderly way, call
// signal(), then waitForExit(), and only then read exitCode() and log().
class ServerProcess {
public:
    ServerProcess(const QString& database, quint16 port, int demoDelayMs,
                  int shutdownGraceMs = 30000) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KAVEX_SERVER_DEMO_DELAY_MS", QString::number(demoDelayMs));
        environment.insert("KAVEX_SERVER_SHUTDOWN_GRACE_MS", QString::number(shutdownGraceMs));
        environment.insert("KAVEX_SERVER_CONFIG", "");
        // A fresh temporary directory stands in for the user's configuration directory, so
        // settings of whoever runs the tests are not picked up through it.
        environment.insert("XDG_CONFIG_HOME", _config.path());
        _process.setProcessEnvironment(environment);
        // start() does not wait and reports nothing here; a binary that fails to launch shows up
        // later as waitUntilReady() returning false.
        _process.start(
            QStringLiteral(KAVEX_SERVER_BINARY),
            {"--listen", QStringLiteral("127.0.0.1:%1").arg(port), "--database", database});
        origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
    // A failed QVERIFY returns from the test at once, which can leave the server running. Killing
    // it here frees the port and the database file for whatever starts next, and the wait makes
    // sure it is gone first.
    ~ServerProcess() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    bool waitUntilReady() {
        QNetworkAccessManager network;
        // Up to 100 tries with a pause of 100 ms give the server about ten seconds, plus the time
        // the requests take. A refused connection while it is still starting just counts as one
        // more failed try.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (send(network, "GET", QUrl(origin + "/health")).status == 200) {
                return true;
            }
            QTest::qWait(100);
        }
        return false;
    }
    // Call this only while the process runs. processId() is 0 otherwise, and kill() with pid 0
    // would signal the test's own process group.
    void signal(int number) { ::kill(pid_t(_process.processId()), number); }
    // waitForFinished() answers false for a process that has already exited.
    bool waitForExit() {
        return _process.state() == QProcess::NotRunning || _process.waitForFinished(10000);
    }
    [[nodiscard]] int exitCode() const { return _process.exitCode(); }
    // Reading drains the buffer, so a second call returns only what came since. Call it after
    // waitForExit() to get the log up to its last line.
    QByteArray log() { return _process.readAllStandardError(); }

    QString origin;

private:
    // Declared before the process, so the directory is removed only after the process object is
    // gone.
    QTemporaryDir _config;
    QProcess _process;
};

using StoredPairs = QList<QPair<QString, QString>>;

// Goes through the HTTP interface in two steps, first the chats of kUser and then the messages of
// each chat. The result follows the server's order of chats, so callers expecting pairs from
// several chats have to sort it.
StoredPairs storedPairs(const QString& origin) {
    QNetworkAccessManager network;
    StoredPairs pairs;
    const QJsonArray chats =
        send(network, "GET", QUrl(origin + "/chats/" + kUser)).json()["data"].toArray();
    for (const QJsonValue& chat : chats) {
        const QJsonArray stored =
            send(network, "GET",
                 QUrl(origin + "/chat_messages/" + chat.toObject()["id"].toString()))
                .json()["data"]
                .toArray();
        for (const QJsonValue& pair : stored) {
            pairs.append(
                {pair.toObject()["question"].toString(), pair.toObject()["response"].toString()});
        }
    }
    return pairs;
}

// Starts the server again on `database` and reads back the pairs it kept; false when it
// never became ready.
bool storedAfterRestart(const QString& database, quint16 port, StoredPairs& pairs) {
    // The earlier process must have ended, since both use the same port and database. This one is
    // killed on return, after the pairs have been copied out.
    ServerProcess again(database, port, 0);
    if (!again.waitUntilReady()) {
        return false;
    }
    pairs = storedPairs(again.origin);
    return true;
}

} // namespace

// Each persistence test ends one server process by a signal, starts another on the same database
// and reads the answers back over HTTP. The first process sits in its own block so that its
// destructor runs before the second one starts.
class TestServerProcess : public QObject {
    Q_OBJECT

private slots:
    void commandLineExplainsItselfAndRefusesNonsense() {
        QProcess help;
        help.start(QStringLiteral(KAVEX_SERVER_BINARY), {"--help"});
        QVERIFY(help.waitForFinished(10000));
        QCOMPARE(help.exitCode(), 0);
        const QByteArray usage = help.readAllStandardOutput();
        for (const char* option :
             {"--listen", "--database", "--config", "KAVEX_SERVER_DEMO_DELAY_MS"}) {
            QVERIFY2(usage.contains(option), option);
        }
        QProcess wrong;
        wrong.start(QStringLiteral(KAVEX_SERVER_BINARY), {"--listen", "nowhere"});
        QVERIFY(wrong.waitForFinished(10000));
        // Exit code 2 sets a rejected command line apart from the 0 of both --help and an orderly
        // stop.
        QCOMPARE(wrong.exitCode(), 2);
    }

    void answersSurviveARestart() {
        const QString database = QStringLiteral("sqlite:") + _dir.filePath("restart.sqlite");
        const quint16 port = freePort();
        {
            ServerProcess server(database, port, 0);
            QVERIFY(server.waitUntilReady());
            Question question(server.origin, QStringLiteral("Запомни это"));
            // Waiting for "end" means the answer was complete before the signal, so this test
            // covers a plain restart and not an interrupted answer.
            QTRY_VERIFY_WITH_TIMEOUT(question.events.contains("end"), 10000);
            server.signal(SIGTERM);
            QVERIFY(server.waitForExit());
            QCOMPARE(server.exitCode(), 0);
        }
        StoredPairs pairs;
        QVERIFY(storedAfterRestart(database, port, pairs));
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.front().first, QStringLiteral("Запомни это"));
    }

    void killNineMidAnswerKeepsTheAnswerSoFar() {
        const QString database = QStringLiteral("sqlite:") + _dir.filePath("kill.sqlite");
        const quint16 port = freePort();
        QString firstAnswer;
        QString seen;
        {
            ServerProcess server(database, port, 30);
            QVERIFY(server.waitUntilReady());
            Question first(server.origin, QStringLiteral("Первый"));
            QTRY_VERIFY_WITH_TIMEOUT(first.events.contains("end"), 30000);
            firstAnswer = first.text;
            Question second(server.origin, QStringLiteral("Второй"));
            // Past the first save of the growing answer.
            QTRY_VERIFY_WITH_TIMEOUT(second.fragments() >= 30, 10000);
            // SIGKILL cannot be caught, so the process gets no chance to save anything more. What
            // the next server finds was written while the answer was still streaming.
            server.signal(SIGKILL);
            QVERIFY(server.waitForExit());
            seen = second.text;
            // Proves that the kill hit an unfinished answer; otherwise the checks below would say
            // nothing about partial ones.
            QVERIFY(!second.events.contains("end"));
        }
        ServerProcess again(database, port, 0);
        QVERIFY(again.waitUntilReady());
        auto pairs = storedPairs(again.origin);
        QCOMPARE(pairs.size(), 2);
        // Pairs sort by question first. "В" (U+0412) comes before "П" (U+041F), so the second
        // question lands at index 0 and the first at index 1.
        std::sort(pairs.begin(), pairs.end());
        QCOMPARE(pairs.at(1).first, QStringLiteral("Первый"));
        QCOMPARE(pairs.at(1).second, firstAnswer);
        QCOMPARE(pairs.at(0).first, QStringLiteral("Второй"));
        QVERIFY(!pairs.at(0).second.isEmpty());
        // The saved text may lag behind what the client saw, but must not differ from it: with
        // "abcdef" seen, "abcd" passes and "abcx" fails. An empty string is a prefix of anything,
        // hence the check before.
        QVERIFY(seen.startsWith(pairs.at(0).second));
        // The database takes new answers as before.
        Question third(again.origin, QStringLiteral("Третий"));
        QTRY_VERIFY_WITH_TIMEOUT(third.events.contains("end"), 10000);
        QCOMPARE(storedPairs(again.origin).size(), 3);
    }

    void sigtermLetsRunningAnswersFinishWithinTheGrace() {
        const QString database = QStringLiteral("sqlite:") + _dir.filePath("grace.sqlite");
        const quint16 port = freePort();
        QString answer;
        {
            ServerProcess server(database, port, 30);
            QVERIFY(server.waitUntilReady());
            Question question(server.origin, QStringLiteral("Успеешь?"));
            // A few fragments show that the answer is under way before the signal is sent.
            QTRY_VERIFY_WITH_TIMEOUT(question.fragments() >= 3, 10000);
            server.signal(SIGTERM);
            // No new clients: the listener is closed while the answer goes on.
            QNetworkAccessManager network;
            QTRY_VERIFY_WITH_TIMEOUT(
                send(network, "GET", QUrl(server.origin + "/health")).status != 200, 10000);
            // Checked right after the health request stopped succeeding: the listener closed while
            // this answer was still open, not after it.
            QVERIFY(!question.events.contains("end"));
            QTRY_VERIFY_WITH_TIMEOUT(question.events.contains("end"), 20000);
            QVERIFY(!question.events.contains("aborted"));
            QVERIFY(question.events.contains("chat"));
            answer = question.text;
            QVERIFY(server.waitForExit());
            QCOMPARE(server.exitCode(), 0);
        }
        StoredPairs pairs;
        QVERIFY(storedAfterRestart(database, port, pairs));
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.front().second, answer);
    }

    void sigtermStopsRunningAnswersOnceTheGraceIsOver() {
        const QString database = QStringLiteral("sqlite:") + _dir.filePath("term.sqlite");
        const quint16 port = freePort();
        QString partial;
        QByteArray log;
        {
            // The last argument sets the grace to 0 ms, so the running answer is broken off
            // instead of being allowed to finish.
            ServerProcess server(database, port, 30, 0);
            QVERIFY(server.waitUntilReady());
            Question question(server.origin, kSecretPrompt);
            QTRY_VERIFY_WITH_TIMEOUT(question.fragments() >= 3, 10000);
            server.signal(SIGTERM);
            QTRY_VERIFY_WITH_TIMEOUT(question.events.contains("aborted"), 5000);
            QVERIFY(question.events.contains("chat"));
            // Taken after "aborted" has arrived, so the text is what the client finally holds and
            // can be compared exactly with the stored one.
            partial = question.text;
            QVERIFY(server.waitForExit());
            QCOMPARE(server.exitCode(), 0);
            log = server.log();
        }
        // Also shows that the log was really captured. Without it the negative checks below would
        // pass on an empty buffer.
        QVERIFY(log.contains("\"event\":\"server.stopped\""));
        // The log says what happened without saying who asked what.
        QVERIFY(!log.contains(kUser.toUtf8()));
        QVERIFY(!log.contains(kSecretPrompt.toUtf8()));
        // Forty characters are enough to recognise the answer, so a log line that quotes only its
        // beginning is caught too.
        QVERIFY(!log.contains(partial.left(40).toUtf8()));

        StoredPairs pairs;
        QVERIFY(storedAfterRestart(database, port, pairs));
        QCOMPARE(pairs.size(), 1);
        // Equality is required here, not just a common prefix as after SIGKILL: an orderly stop
        // has the chance to save the last fragments.
        QCOMPARE(pairs.front().second, partial);
    }

private:
    // Shared by all tests in the class, so each one needs its own file name in it.
    QTemporaryDir _dir;
};

QTEST_GUILESS_MAIN(TestServerProcess)
#include "tst_server_process.moc"
