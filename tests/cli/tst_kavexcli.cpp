// SPDX-License-Identifier: MIT
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <socketio/Server.h>

namespace {

// Runs the real kavex-cli binary against an HTTP and Socket.IO backend that lives in the test's
// own process, and checks its exit code, stdout and stderr. initTestCase sets up the routes and
// socket handlers and then listens; after that cli() starts a child and spins the event loop, so
// its requests are answered while it runs. onQuery plays one of three answers, chosen by the text
// of the question, and records what arrived for the tests to inspect. init() gives each test a new
// home folder and empty records, which the runs within one test share.
QJsonObject modelJson(const QString& id, int take, bool deprecated = false) {
    return {{"title", id.toUpper()},   {"id", id}, {"svg", "<svg/>"}, {"stars", 4}, {"take", take},
            {"deprecated", deprecated}};
}

// Wraps a payload in the {"data": ...} envelope shared by the successful answers of the HTTP
// routes below.
QJsonObject dataOf(const QJsonValue& value) {
    return {{"data", value}};
}

// What one child left behind: its exit code and both streams, decoded as UTF-8.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// kavex-cli as a child process against a fake backend served from this test.
class TestKavexCli : public QObject {
    Q_OBJECT

    QHttpServer _http;
    // Built on _http in initTestCase. Being declared after _http, it is destroyed first, while the
    // HTTP server it refers to still exists.
    std::unique_ptr<sio::Server> _sockets;
    // Zero until listen() succeeds. The /chat_messages handler reads it at request time, so it may
    // be registered before the port is known.
    quint16 _port = 0;
    // The first argument of each /query event, in order of arrival; init() empties it.
    QList<sio::Value> _queries;
    int _aborts = 0;
    // The child's home and config folder. Settings saved by one run are seen by the next run of
    // the same test, and not by other tests.
    std::unique_ptr<QTemporaryDir> _home;

    // Starts from the inherited environment, then drops display and settings variables and moves
    // the home folder, so the result does not depend on the developer's session or own
    // configuration.
    QProcessEnvironment environment(quint16 port) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"KAVEX_SETTINGS", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            env.remove(QString::fromLatin1(name));
        }
        // The numeric address matches QHostAddress::LocalHost, which is IPv4; the name localhost
        // could resolve to ::1, where nothing listens.
        env.insert(u"KAVEX_BASE_URL"_qs, u"http://127.0.0.1:%1"_qs.arg(port));
        env.insert(u"HOME"_qs, _home->path());
        env.insert(u"XDG_CONFIG_HOME"_qs, _home->filePath(u".config"_qs));
        return env;
    }

    // Port 0 stands for the fake backend's own port. A failed QVERIFY leaves this helper alone:
    // the failure is recorded, but the caller runs on.
    void start(QProcess& process, const QStringList& arguments, quint16 port = 0,
               const QStringList& extraEnv = {}) {
        QProcessEnvironment env = environment(port ? port : _port);
        for (const QString& pair : extraEnv) {
            // Splits at the first '=' and keeps later ones in the value:
            // "KAVEX_ANSWER_IDLE_SECONDS=1" gives that name and "1". Inserted last, a pair
            // overrides what environment() set.
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        }
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KAVEX_CLI_PATH), arguments);
        QVERIFY(process.waitForStarted(5000));
    }

    // Runs kavex-cli to its end and returns what it printed. It polls the state instead of calling
    // waitForFinished(), which would block this thread and leave the child's requests unanswered.
    Run cli(const QStringList& arguments, quint16 port = 0, const QStringList& extraEnv = {}) {
        QProcess process;
        start(process, arguments, port, extraEnv);
        // The event loop keeps serving the fake backend while the child runs.
        QDeadlineTimer deadline(20000);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
            // qFail records the failure without leaving the function, so a Run is still returned
            // and the caller's own checks follow.
            QTest::qFail("kavex-cli did not finish", __FILE__, __LINE__);
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Plays the backend's side of one question. A full answer is msg-id, pieces of text, the
    // chat's details and then "end"; the prompts "отказ" and "долго" cut that sequence short in
    // different ways.
    void onQuery(sio::ServerSocket* socket, const sio::Value& argument) {
        _queries.append(argument);
        auto response = [socket](const char* type, sio::Value value) {
            socket->emitEvent(u"response"_qs,
                              {sio::Value(sio::Object{{u"type"_qs, type}, {u"value"_qs, value}})});
        };
        if (argument[u"body"_qs][u"prompt"_qs].toString() == u"отказ") {
            // A refusal still closes with "end", so the CLI has to take its exit code 1 from the
            // "error" event and not from a missing end.
            response("msg-id", 0);
            response("error", sio::Value(sio::Object{
                                  {u"code"_qs, u"chat_not_found"_qs},
                                  {u"message"_qs, u"Сервер не принял вопрос: чат не найден."_qs}}));
            socket->emitEvent(u"end"_qs);
            return;
        }
        response("msg-id", 42);
        if (argument[u"body"_qs][u"prompt"_qs].toString() == u"долго") {
            // With no "end" sent, the child is left waiting: one test interrupts it, another lets
            // its idle limit run out.
            response("message", u"Начало"_qs);
            return; // goes on until stopped
        }
        // The word is cut in two on purpose of the check: stdout must read "Здравствуйте", with
        // nothing put between the pieces.
        response("message", u"Здравст"_qs);
        response("message", u"вуйте"_qs);
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // Names the chat created for a question sent without a chat id; the CLI prints this id as
        // its last line, "chat: new-chat".
        response("chat", sio::Value(sio::Object{{u"isNewChat"_qs, true},
                                                {u"id"_qs, u"new-chat"_qs},
                                                {u"name"_qs, u"Приветствие"_qs},
                                                {u"createdAt"_qs, now},
                                                {u"updatedAt"_qs, now}}));
        socket->emitEvent(u"end"_qs);
    }

private slots:
    // Runs once, before the tests. Routes and socket handlers are in place before listen(), so no
    // request can arrive ahead of its handler.
    void initTestCase() {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // The order differs from the one the CLI must show: by "take" downwards top (5) comes
        // before low (0), and old is left out as deprecated although its 9 is the highest.
        _http.route("/get_models", [] {
            return dataOf(QJsonArray{modelJson(u"low"_qs, 0), modelJson(u"old"_qs, 9, true),
                                     modelJson(u"top"_qs, 5)});
        });
        _http.route("/get_config", [] { return dataOf(QJsonObject{{"contactFormShowIn", 0}}); });
        // With this 404 in place, whoami is expected to report an anonymous status and a temporary
        // id.
        _http.route("/get_info",
                    [] { return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound); });
        // The argument is ignored, so each caller gets the same single chat, whatever id it made
        // up for itself.
        _http.route("/chats/<arg>", [now](const QString&) {
            return dataOf(QJsonArray{QJsonObject{
                {"id", "c1"}, {"name", "Первый"}, {"createdAt", now}, {"updatedAt", now}}});
        });
        // Two ids are known: gone-picture, whose message has a picture address, and c1, whose
        // message has none. Other ids get 404, which the CLI reports as "no chat with id ...".
        _http.route("/chat_messages/<arg>", [this](const QString& chatId) {
            if (chatId == u"gone-picture") {
                // Its picture's address answers 404: nothing serves /images here.
                return QHttpServerResponse(dataOf(QJsonArray{
                    QJsonObject{{"id", 8},
                                {"question", "А это?"},
                                {"response", "Собака"},
                                {"image_url", u"http://127.0.0.1:%1/images/gone"_qs.arg(_port)}}}));
            }
            if (chatId != u"c1") {
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            }
            // A default QJsonValue is JSON null, so this message has no picture. Its question and
            // answer are also the history expected when c1 is continued.
            return QHttpServerResponse(
                dataOf(QJsonArray{QJsonObject{{"id", 7},
                                              {"question", "Что это?"},
                                              {"response", "Кошка"},
                                              {"image_url", QJsonValue()}}}));
        });
        _sockets = std::make_unique<sio::Server>(_http);
        connect(_sockets.get(), &sio::Server::newConnection, this,
                [this](sio::ServerSocket* socket) {
                    // The handler outlives this function, so the socket pointer is captured by
                    // value. An event without arguments becomes a null value, as front() on an
                    // empty list is undefined.
                    socket->on(u"/query"_qs, [this, socket](const sio::Args& args) {
                        onQuery(socket, args.empty() ? sio::Value() : args.front());
                    });
                    socket->on(u"/query/abort"_qs, [this, socket](const sio::Args&) {
                        ++_aborts;
                        socket->emitEvent(u"aborted"_qs);
                    });
                });
        // Port 0 lets the system pick a free one, so parallel runs do not collide; a result of 0
        // means that listening failed.
        _port = _http.listen(QHostAddress::LocalHost, 0);
        QVERIFY(_port != 0);
    }

    // Qt Test calls this before each test function and each data row. Replacing _home also deletes
    // the previous folder with its settings.
    void init() {
        _home = std::make_unique<QTemporaryDir>();
        _queries.clear();
        _aborts = 0;
    }

    // In a new home no model has been chosen yet, so the first ask picks one and stores it; the
    // later runs share the home and show the result.
    void askStreamsTheAnswerAndStoresTheDefaultModel() {
        const Run run = cli({u"ask"_qs, u"Привет"_qs});
        // Compared ahead of the exit code, so a failing run shows its error text in the report.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, u"Здравствуйте\nchat: new-chat\n"_qs);
        QCOMPARE(_queries.size(), 1);
        const sio::Value& body = _queries[0][u"body"_qs];
        QCOMPARE(body[u"model"_qs].toString(), u"low"_qs); // the last of top (5), low (0)
        // Without --chat the id is sent as null, which leaves it to the backend to open a new
        // chat.
        QVERIFY(body[u"chatId"_qs].isNull());

        const Run models = cli({u"models"_qs});
        // The star marks the model stored by the ask above; the titles are the ids in upper case,
        // as modelJson makes them.
        QCOMPARE(models.out, u"  top\tTOP\n* low\tLOW\n"_qs);
        QVERIFY(cli({u"whoami"_qs}).out.startsWith(u"status: anonymous\nid: temp-user-c"_qs));
    }

    // Given --chat c1, the CLI has to fetch that chat's messages first and send them along as
    // history: here one entry, the question "Что это?".
    void askContinuesAChatWithItsHistoryAPictureAndAModelOfItsOwn() {
        const QString picture = _home->filePath(u"cat.png"_qs);
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first eight bytes are PNG, the file signature; 2000 filler bytes follow. The
        // picture cannot be decoded, so it must be accepted by its start, and all 2008 bytes must
        // arrive unchanged.
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, 'x');
        file.write(bytes);
        // Closing flushes the buffered bytes to disk before the child opens the file.
        file.close();

        const Run run = cli({u"ask"_qs, u"--chat"_qs, u"c1"_qs, u"--model"_qs, u"top"_qs,
                             u"--image"_qs, picture, u"Ещё"_qs});
        QCOMPARE(run.exitCode, 0);
        const sio::Value& body = _queries.at(0)[u"body"_qs];
        QCOMPARE(body[u"chatId"_qs].toString(), u"c1"_qs);
        QCOMPARE(body[u"model"_qs].toString(), u"top"_qs);
        QCOMPARE(body[u"file"_qs].toBinary(), bytes);
        QCOMPARE(body[u"history"_qs].toArray().size(), size_t(1));
        QCOMPARE(body[u"history"_qs].toArray().at(0)[u"question"_qs].toString(), u"Что это?"_qs);
        // A model named for one question does not become the stored selection.
        QVERIFY(!cli({u"models"_qs}).out.contains(u'*'));
    }

    // Uses start() instead of cli(), because the signal has to be sent while the child is still in
    // the middle of its answer.
    void ctrlCStopsTheAnswerOnTheBackend() {
        QProcess process;
        start(process, {u"ask"_qs, u"долго"_qs});
        QByteArray out;
        // The expression is evaluated again on each try, and every read empties the pipe, so the
        // pieces are gathered in out. Waiting this way also keeps the fake backend served.
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("Начало"),
                                 10000);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
        // NormalExit shows that the CLI handled SIGINT itself; a process killed by the signal
        // would give CrashExit. 130 is the shell convention, 128 plus signal number 2.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(_aborts, 1);
    }

    void chatsAndShowPrintTheStoredConversations() {
        // The chat's date is the moment the test program set up its routes, hence the heading for
        // today.
        QCOMPARE(cli({u"chats"_qs}).out, u"Сегодня\n  c1\tПервый\n"_qs);
        QCOMPARE(cli({u"show"_qs, u"c1"_qs}).out, u"> Что это?\n\nКошка\n\n"_qs);
        QVERIFY(cli({u"login-url"_qs}).out.contains(u"/login?from=/app/link"_qs));
        // Help succeeds even though no question is given; the same command without --help ends
        // with 2.
        QCOMPARE(cli({u"ask"_qs, u"--help"_qs}).exitCode, 0);
    }

    // The document is written whatever happens to a picture; the status and stderr say
    // which question's picture is missing, without its secret address.
    void exportKeepsTheTextWhenAPictureCannotBeFetched() {
        const QString path = _home->filePath(u"собака.md"_qs);
        const Run run = cli({u"export"_qs, u"gone-picture"_qs, u"--output"_qs, path});
        // The exit code is 1 even though the document was written, so a script can notice the
        // missing picture.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err,
                 u"kavex-cli: the picture of question 1 was not saved: the download failed\n"
                 "kavex-cli: %1 written, but 1 of 1 pictures could not be saved\n"_qs.arg(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // As the picture was not saved, its link keeps the backend address instead of a local file
        // name.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 u"# Чат\n\n> А это?\n>\n> ![](http://127.0.0.1:%1/images/gone)\n\nСобака\n"_qs.arg(
                     _port));
        // Saved pictures are named after the document, such as собака-1.png; the failed download
        // must not leave even an empty one behind.
        QVERIFY(QDir(_home->path()).entryList({u"собака-*"_qs}).isEmpty());
    }

    void aRefusalOrASilentBackendEndsTheAnswerWithOneLineOnStderr_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "отказ"
                                 << "Сервер не принял вопрос: чат не найден.";
        QTest::newRow("silent") << "долго"
                                << "the backend stopped answering";
    }
    // An idle limit of one second makes the silent row end quickly. The refused row ends through
    // the "error" event. Both must give one line on stderr and exit code 1.
    void aRefusalOrASilentBackendEndsTheAnswerWithOneLineOnStderr() {
        QFETCH(QString, question);
        QFETCH(QString, message);
        const Run run = cli({u"ask"_qs, question}, 0, {u"KAVEX_ANSWER_IDLE_SECONDS=1"_qs});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY(!run.out.contains(u"chat:"_qs));
        // Text that came before the failure may stay on stdout, but the error message belongs to
        // stderr alone, so piped output is not mixed with it.
        QVERIFY(!run.out.contains(message));
    }

    // Checks the path as it goes over the wire: the space becomes %20, the slash %2F so it does
    // not start a new segment, and ч its two UTF-8 bytes %D1%87. Encoding twice would show %2520.
    void showSendsTheChatIdAsOneSegmentEncodedOnce() {
        // A bare listener: it records the request line and answers 404.
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        QByteArray requestLine;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = raw.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &requestLine] {
                const QByteArray head = socket->readAll();
                // Keeps the first request line, so a later request cannot overwrite the one being
                // checked.
                if (requestLine.isEmpty()) {
                    requestLine = head.left(head.indexOf("\r\n"));
                }
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n"
                              "Content-Type: application/json\r\nConnection: close\r\n\r\n{}");
                // Closes after the pending bytes are written, so the 404 is still delivered in
                // full.
                socket->disconnectFromHost();
            });
        });
        const Run run = cli({u"show"_qs, u"a b/ч"_qs}, raw.serverPort());
        QCOMPARE(requestLine, QByteArray("GET /chat_messages/a%20b%2F%D1%87 HTTP/1.1"));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(u"no chat with id a b/ч"_qs), qPrintable(run.err));
    }

    // Exit code 1 stands for a command that failed while running, 2 for a command line that could
    // not be accepted.
    void failuresEndWithOneLineOnStderr_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreachable backend")
            << QStringList{u"models"_qs} << true << 1 << "cannot reach the backend";
        QTest::newRow("unreachable backend, chat list")
            << QStringList{u"chats"_qs} << true << 1 << "cannot reach the backend";
        QTest::newRow("unknown chat")
            << QStringList{u"show"_qs, u"nope"_qs} << false << 1 << "no chat with id nope";
        QTest::newRow("unknown chat to continue")
            << QStringList{u"ask"_qs, u"--chat"_qs, u"nope"_qs, u"q"_qs} << false << 1
            << "no chat with id nope";
        QTest::newRow("not an image")
            << QStringList{u"ask"_qs, u"--image"_qs, u"/etc/hostname"_qs, u"q"_qs} << false << 1
            << "is not a PNG, JPEG or WebP image";
        // The backend does list "old", but as deprecated, so asking for it by name must fail like
        // an unknown id.
        QTest::newRow("unknown model") << QStringList{u"ask"_qs, u"--model"_qs, u"old"_qs, u"q"_qs}
                                       << false << 1 << "no model with id old";
        QTest::newRow("no question") << QStringList{u"ask"_qs} << false << 2 << "no question given";
        QTest::newRow("unknown option")
            << QStringList{u"chats"_qs, u"--frob"_qs} << false << 2 << "frob";
    }
    void failuresEndWithOneLineOnStderr() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, unreachable);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Stays 0 for the reachable rows, which makes cli() use the fake backend.
        quint16 port = 0;
        if (unreachable) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort(); // nobody listens there once it is closed
        }
        const Run run = cli(arguments, port);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
        // Each of these failures has to be found before a question is sent, so none may reach
        // onQuery.
        QVERIFY(_queries.isEmpty());
    }
};

// Creates a QCoreApplication: its event loop is enough for the servers, and no display is needed.
QTEST_GUILESS_MAIN(TestKavexCli)
#include "tst_kavexcli.moc"
