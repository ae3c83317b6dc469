// SPDX-License-Identifier: MIT
// The OpenAI-compatible provider against a small fake streaming endpoint on loopback.
#include "ServerFixture.h"
#include "providers/OpenAiProvider.h"
#include "socketio/Client.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace kavex::server;
using namespace kavex::server::testing;

namespace {

// One server-sent event with a piece of the answer: delta("x") gives data:
// {"choices":[{"delta":{"content":"x"}}]} and a blank line. The JSON has to be compact, since a
// line break inside it would end the data line early.
QByteArray delta(const QString& text) {
    const QJsonObject chunk{
        {"choices", QJsonArray{QJsonObject{{"delta", QJsonObject{{"content", text}}}}}}};
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// Answers each request with a scripted list of writes, spaced by a pause; an empty
// write closes the connection. Remembers the requests it got.
class FakeUpstream : public QObject {
public:
    // Set this before the first request. Each request plays it from step 0, and the steps are read
    // as they come due, not copied at the start.
    QList<QByteArray> script;
    // The gap after each write. Set against the client's idle limit, it decides whether a stream
    // counts as alive.
    int pauseMs = 5;
    // Bodies here and heads in requestHeaders share an index: entry 0 of both belongs to the first
    // request.
    QList<QByteArray> requests;
    QList<QByteArray> requestHeaders;
    // Counts connections that ended before the script reached its closing step, which means that
    // the client hung up.
    int closedByClient = 0;

    FakeUpstream() {
        // Port 0 lets the system pick a free one; baseUrl() reads it back, so tests can run side
        // by side.
        _server.listen(QHostAddress::LocalHost, 0);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                _serve(socket);
            }
        });
    }
    [[nodiscard]] QString baseUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/v1").arg(_server.serverPort());
    }

    // There is no Content-Length, so the body lasts until the connection closes. A script that
    // leaves out the empty write therefore leaves the answer open.
    static QByteArray streamHead() {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";
    }

private:
    // Gathers bytes until one whole request is there, records it and starts the script. A request
    // may arrive in several reads, so both the head and the body length are checked again on each.
    void _serve(QTcpSocket* socket) {
        // On the heap because both handlers below share it after this method has returned. The
        // disconnect handler frees it.
        auto* buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
            if (!_finished.contains(socket)) {
                ++closedByClient;
            }
            delete buffer;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            // Header names ignore case, so the search runs on a lowered copy. The recorded head
            // comes from the buffer and keeps its case.
            const QByteArray head = buffer->left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            // 15 is the length of "content-length:", so the slice runs from behind the colon to
            // the end of that line: " 39" is trimmed and read as 39. A request without the header
            // counts as having no body.
            const int length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
            // The head, 4 bytes of blank line and the body have to be there; until then the next
            // read tries again.
            if (buffer->size() < end + 4 + length) {
                return;
            }
            requestHeaders.append(buffer->left(end));
            requests.append(buffer->mid(end + 4, length));
            _play(socket, 0);
        });
    }
    // Does one step and books the next by timer, so the event loop runs in between and the client
    // sees separate writes.
    void _play(QTcpSocket* socket, int step) {
        if (step >= script.size()) {
            return; // stays open and silent
        }
        if (script.at(step).isEmpty()) {
            // Mark the socket before closing it: disconnected can fire from within
            // disconnectFromHost, and the handler would otherwise count this as a close by the
            // client.
            _finished.insert(socket);
            socket->disconnectFromHost();
            return;
        }
        socket->write(script.at(step));
        // The client may hang up during the pause, and the socket is then deleted. The guard turns
        // null in that case and the script ends there.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(pauseMs, this, [this, guard, step] {
            if (guard) {
                _play(guard, step + 1);
            }
        });
    }

    QTcpServer _server;
    // Used only to look up whether a socket was closed by the script; the pointers are not
    // followed and own nothing.
    QSet<QTcpSocket*> _finished;
};

// Counts and lists instead of flags, so that a signal sent twice is noticed.
struct Outcome {
    QString text;
    int finished = 0;
    QStringList failures;
};

// The 300 ms idle limit is what the tests choose their pauses around: 5, 100 and 120 ms stay
// inside it, a silent script runs into it.
ProviderConfig fakeConfig(const FakeUpstream& upstream) {
    ProviderConfig config;
    config.name = config.type = QStringLiteral("openai");
    config.baseUrl = upstream.baseUrl();
    config.apiKey = QStringLiteral("sk-test");
    config.connectTimeoutMs = 2000;
    config.idleTimeoutMs = 300;
    return config;
}

// The signals are connected after start() has returned, so this relies on start() reporting
// nothing before the event loop runs. The outcome is held by reference and has to outlive the
// generation; the tests declare it first for that reason. The default request has neither history
// nor image.
std::unique_ptr<Generation> run(OpenAiProvider& provider, Outcome& outcome,
                                const GenerationRequest& request = {"gpt-x", "Привет", {}, {}}) {
    std::unique_ptr<Generation> generation = provider.start(request);
    QObject::connect(generation.get(), &Generation::fragment,
                     [&outcome](const QString& text) { outcome.text += text; });
    QObject::connect(generation.get(), &Generation::finished, [&outcome] { ++outcome.finished; });
    QObject::connect(generation.get(), &Generation::failed,
                     [&outcome](const QString& message) { outcome.failures.append(message); });
    return generation;
}

} // namespace

class TestServerOpenAi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { log::setQuiet(true); }

    void aNormalStreamArrivesPieceByPiece() {
        FakeUpstream upstream;
        // Covers what a parser meets in real streams: a comment line that carries no text, one
        // event split in the middle of its JSON, and CRLF next to plain line feeds. The last piece
        // brings text and finish_reason together, and [DONE] follows, yet the answer may finish
        // only once.
        upstream.script = {FakeUpstream::streamHead(),
                           ": keep-alive\n\n",
                           delta("При"),
                           delta("вет, "),
                           "data: {\"choices\":[{\"delta\":{\"content\":\"мир\"},",
                           "\"finish_reason\":\"stop\"}]}\r\n\r\n",
                           "data: [DONE]\n\n",
                           {}};
        OpenAiProvider provider(fakeConfig(upstream));
        Outcome outcome;
        // One earlier exchange and an image, so that the request body checked below has each kind
        // of message in it.
        GenerationRequest request{"gpt-x",
                                  "Что здесь?",
                                  {{"Q1", "A1"}},
                                  ImageRecord{{}, "image/png", QByteArray("\x89PNG", 4)}};
        auto generation = run(provider, outcome, request);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 5000);
        QCOMPARE(outcome.text, QStringLiteral("Привет, мир"));
        QVERIFY(outcome.failures.isEmpty());

        QVERIFY(upstream.requestHeaders.at(0).startsWith("POST /v1/chat/completions "));
        QVERIFY(upstream.requestHeaders.at(0).contains("Authorization: Bearer sk-test"));
        const QJsonObject body = QJsonDocument::fromJson(upstream.requests.at(0)).object();
        QCOMPARE(body.value("model").toString(), QStringLiteral("gpt-x"));
        QVERIFY(body.value("stream").toBool());
        const QJsonArray messages = body.value("messages").toArray();
        // The pair Q1 and A1 becomes a user and an assistant message, and the new prompt is the
        // third.
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(0).toObject().value("content").toString(), QStringLiteral("Q1"));
        QCOMPARE(messages.at(1).toObject().value("role").toString(), QStringLiteral("assistant"));
        // With an image the content is a list of parts, text first, and not the plain string of
        // the earlier messages.
        const QJsonArray parts = messages.at(2).toObject().value("content").toArray();
        QCOMPARE(parts.at(0).toObject().value("text").toString(), QStringLiteral("Что здесь?"));
        // The image travels inside the request as a data URL: four bytes give eight base64
        // characters, the last two of them padding.
        QCOMPARE(parts.at(1).toObject().value("image_url").toObject().value("url").toString(),
                 QStringLiteral("data:image/png;base64,iVBORw=="));
    }

    // Each row is a way for the upstream to fail, a part of the message the user should see, and
    // the text that should have arrived before it.
    void upstreamTroubleBecomesAFailureForTheUser_data() {
        QTest::addColumn<QList<QByteArray>>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("partial");
        // The answer is no stream, so the message is dug out of the JSON body and put behind the
        // status code.
        QTest::newRow("http error with message")
            << QList<QByteArray>{"HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
                                 "Content-Length: 39\r\n\r\n{\"error\":{\"message\":\"Invalid API "
                                 "key\"}}",
                                 {}}
            << "401: Invalid API key"
            << "";
        // The status was 200 and text has already gone out, so only the event itself can tell of
        // the failure.
        QTest::newRow("error event mid-stream")
            << QList<QByteArray>{FakeUpstream::streamHead(),
                                 delta("Начало"),
                                 "data: {\"error\":{\"message\":\"overloaded\"}}\n\n",
                                 {}}
            << "overloaded"
            << "Начало";
        // Closed by the upstream with neither finish_reason nor [DONE], which must count as a cut
        // and not as a short answer.
        QTest::newRow("stream cut without end")
            << QList<QByteArray>{FakeUpstream::streamHead(), delta("Обры"), {}} << "оборвался"
            << "Обры";
        // No closing write, so the connection stays open and the idle limit of 300 ms has to end
        // it. The expected wording differs by one letter from that of the next row, which keeps
        // the two time-outs apart.
        QTest::newRow("silent after the headers")
            << QList<QByteArray>{FakeUpstream::streamHead(), delta("Жду")} << "не ответила вовремя"
            << "Жду";
        // An empty script takes the request and sends nothing back, not even a status line.
        QTest::newRow("never answers") << QList<QByteArray>{} << "не ответил вовремя"
                                       << "";
        QTest::newRow("garbage event")
            << QList<QByteArray>{FakeUpstream::streamHead(), "data: {not json\n\n", {}}
            << "не удалось прочитать"
            << "";
    }
    void upstreamTroubleBecomesAFailureForTheUser() {
        QFETCH(QList<QByteArray>, script);
        QFETCH(QString, expected);
        QFETCH(QString, partial);
        FakeUpstream upstream;
        upstream.script = script;
        ProviderConfig config = fakeConfig(upstream);
        // Shortened from 2000 ms so that the row that never answers fails sooner.
        config.connectTimeoutMs = 500;
        OpenAiProvider provider(config);
        Outcome outcome;
        auto generation = run(provider, outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.failures.size(), 1, 5000);
        QVERIFY2(outcome.failures.front().contains(expected), qPrintable(outcome.failures.front()));
        // Text that came before the trouble has been passed on already and is not taken back.
        QCOMPARE(outcome.text, partial);
        // Leaves time for a stray second signal, such as a close reported after the error, before
        // the counts are checked again.
        QTest::qWait(50);
        QCOMPARE(outcome.finished, 0);
        QCOMPARE(outcome.failures.size(), 1);
    }

    void aStreamThatKeepsComingOutlastsTheIdleTimeOut() {
        FakeUpstream upstream;
        upstream.pauseMs = 120; // each piece well inside the 300 ms idle limit, all beyond it
        // The head goes out at about 0 ms, the four words at 120, 240, 360 and 480 and the end
        // mark at 600. That is twice the idle limit in all, so the answer survives only if each
        // piece starts the limit afresh.
        upstream.script = {FakeUpstream::streamHead(),
                           delta("Раз "),
                           delta("два "),
                           delta("три "),
                           delta("четыре"),
                           "data: [DONE]\n\n",
                           {}};
        OpenAiProvider provider(fakeConfig(upstream));
        Outcome outcome;
        auto generation = run(provider, outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 5000);
        QCOMPARE(outcome.text, QStringLiteral("Раз два три четыре"));
        QVERIFY(outcome.failures.isEmpty());
    }

    void abortClosesTheUpstreamConnectionAndFallsSilent() {
        FakeUpstream upstream;
        // Wide enough to abort between the first word, sent at about 100 ms, and the second at
        // 200.
        upstream.pauseMs = 100;
        upstream.script = {FakeUpstream::streamHead(),
                           delta("Раз "),
                           delta("два "),
                           delta("три"),
                           "data: [DONE]\n\n",
                           {}};
        OpenAiProvider provider(fakeConfig(upstream));
        Outcome outcome;
        auto generation = run(provider, outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.text, QStringLiteral("Раз "), 5000);
        generation->abort();
        // Silence towards the user is not enough: the connection has to close as well, or the
        // upstream would go on producing an answer that nobody reads.
        QTRY_COMPARE_WITH_TIMEOUT(upstream.closedByClient, 1, 5000);
        // As long as the rest of the script would have taken, from 100 to 400 ms, so a late piece
        // would show up in the checks below.
        QTest::qWait(300);
        QCOMPARE(outcome.text, QStringLiteral("Раз "));
        // An abort is neither a success nor a failure, so neither signal may follow it.
        QCOMPARE(outcome.finished, 0);
        QVERIFY(outcome.failures.isEmpty());
    }

    // Runs the same kind of cut stream through a whole server and a Socket.IO client, to see what
    // reaches the user and the database.
    void aFailedAnswerThroughTheServerTellsTheUserAndStoresNothing() {
        FakeUpstream upstream;
        upstream.script = {FakeUpstream::streamHead(), delta("Частично"), {}};
        // Declared before the server so that it is destroyed after it, and the database file is
        // not removed while in use.
        QTemporaryDir dir;
        ServerConfig config = ServerConfig::fromEnvironment({});
        config.port = 0;
        config.database = QStringLiteral("sqlite:") + dir.filePath("db.sqlite");
        config.providers.insert("openai", fakeConfig(upstream));
        // Copies the first default model to keep its other settings, then points it at the fake.
        // Its provider has to equal the key used in the insert above, and it becomes the only
        // model on offer.
        ModelConfig model = config.models.front();
        model.id = model.upstreamModel = "gpt-x";
        model.provider = "openai";
        config.models = {model};
        KavexServer server(config);
        server.start();

        sio::Client client(QUrl(QStringLiteral("ws") + server.origin().mid(4)));
        QStringList events;
        QString text;
        sio::Value error;
        // Keeps the order of the event types. The value of an error is set aside, and those of the
        // other events are joined, whatever their type.
        client.on("response", [&](const sio::Args& args) {
            events.append(args.at(0)["type"].toString());
            if (events.last() == QLatin1String("error")) {
                error = args.at(0)["value"];
            } else {
                text += args.at(0)["value"].toString();
            }
        });
        client.on("end", [&](const sio::Args&) { events.append("end"); });
        client.emitEvent("/query",
                         {sio::Object{{"body", sio::Object{{"prompt", "Вопрос"},
                                                           {"model", "gpt-x"},
                                                           {"userId", "temp-user-cfailed"},
                                                           {"chatId", nullptr},
                                                           {"sourceType", "mac"}}}}});
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("end"), 5000);
        // The message id is sent before the upstream has failed, but no chat is announced, since
        // none will be kept.
        QCOMPARE(events.first(), QStringLiteral("msg-id"));
        QVERIFY(!events.contains("chat"));
        // The error has to come right before the end, so a client that stops at "end" has already
        // seen it.
        QCOMPARE(events.mid(events.size() - 2), (QStringList{"error", "end"}));
        // Only the end is compared, because values of events other than the answer's text are
        // joined into this string too.
        QVERIFY(text.endsWith(QStringLiteral("Частично")));
        QCOMPARE(error["code"].toString(), QStringLiteral("model_failed"));
        QVERIFY(error["message"].toString().startsWith(QStringLiteral("Ответ не получен")));
        // Neither the question nor the partial answer may leave a chat behind.
        QVERIFY(server.repository().chatsOf("temp-user-cfailed").isEmpty());
        client.disconnect();
    }
};

QTEST_GUILESS_MAIN(TestServerOpenAi)
#include "tst_server_openai.moc"
