// SPDX-License-Identifier: MIT
// Three kavex-server processes on one PostgreSQL behind HAProxy, as deploy/ ships it: a
// form fetched from one instance posts to another, answers keep going when an instance
// is killed, and every instance sees the same chats.
#include "LocalCluster.h"
#include "ServerFixture.h"
#include "socketio/Client.h"

#include <QJsonArray>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

#include <csignal>

using namespace kavex::server::testing;

namespace {

// Runs one LocalCluster, started in initTestCase() and shared by the tests, and talks to it both
// through the balancer and at the instances' own addresses. Question streams an answer over a
// socket and records what its events bring; the helpers around send() read stored results over
// HTTP, and _storedFlag() reads them from the database. The QTRY waits run the event loop that
// delivers the socket events. Order matters, as Qt Test runs the slots as declared: the kill test
// restarts its victim for the drain test, which leaves one instance stopped.
constexpr int kClients = 6;
// Slow enough that every answer is still streaming when the instance is killed.
constexpr int kDemoDelayMs = 15;
// Applies to each wait on its own, not to a whole test.
constexpr int kAnswerTimeoutMs = 30000;
// The kill test waits for 20 fragments. At a pause of kDemoDelayMs before each, that is about 300
// ms, three of these intervals.
constexpr int kSaveIntervalMs = 100;

// Pads the number to five digits, so 7 gives temp-user-ccluster00007. The tests use separate
// numbers (0 to 5, 100 to 102, and 200), which keeps their chats apart.
QString userOf(int client) {
    return QStringLiteral("temp-user-ccluster%1").arg(client, 5, 10, QChar(u'0'));
}

// One question through the balancer on its own connection, as the app asks it.
struct Question {
    // The handlers set on the client capture this, so a Question must stay where it was built. The
    // tests keep lists of them behind unique_ptr, since a growing vector moves its elements.
    std::unique_ptr<sio::Client> client;
    // Stays 0 until the server announces the id in a "msg-id" event.
    qint64 pairId = 0;
    QString text;
    QString chatId;
    int fragments = 0;
    // Set by the server's "end" event only, so it marks a complete answer.
    bool ended = false;
    // The connection was lost before "end", or could not be made and no retry was asked for.
    bool cutOff = false;

    // reconnect: try again after a failed connection, as the app does.
    Question(const QString& origin, const QString& user, const QString& prompt, const QString& chat,
             const sio::Array& history = {}, bool reconnect = false) {
        sio::ClientOptions options;
        options.reconnection = reconnect;
        client = std::make_unique<sio::Client>(QUrl(QStringLiteral("ws") + origin.mid(4)), options);
        client->on("response", [this](const sio::Args& args) {
            const QString type = args.at(0)["type"].toString();
            if (type == QLatin1String("msg-id")) {
                pairId = args.at(0)["value"].toInteger();
            } else if (type == QLatin1String("message")) {
                text += args.at(0)["value"].toString();
                ++fragments;
            } else if (type == QLatin1String("chat")) {
                // A question sent without a chat learns here which one the server opened for it.
                // Follow-up questions need this id.
                chatId = args.at(0)["value"]["id"].toString();
            }
        });
        client->on("end", [this](const sio::Args&) {
            // Must be set before disconnect(), because the disconnected handler reads it. The
            // other way round, a complete answer could count as cut off.
            ended = true;
            client->disconnect();
        });
        QObject::connect(client.get(), &sio::Client::disconnected, client.get(),
                         [this] { cutOff = !ended; });
        // With reconnect on, a failed attempt leaves cutOff false, so over() keeps waiting for a
        // later attempt to succeed.
        QObject::connect(client.get(), &sio::Client::connectError, client.get(),
                         [this, reconnect] { cutOff = !reconnect; });
        // An empty chat id is sent as null, which asks for a new chat.
        sio::Object body{{"prompt", prompt},
                         {"model", "kavex-demo"},
                         {"userId", user},
                         {"chatId", chat.isEmpty() ? sio::Value() : sio::Value(chat)},
                         {"sourceType", "mac"}};
        if (!history.empty()) {
            body.push_back({"history", history});
        }
        client->emitEvent("/query", {sio::Object{{"body", std::move(body)}}});
    }
    // True for either outcome. Callers that need a complete answer check ended as well.
    [[nodiscard]] bool over() const { return ended || cutOff; }
};

// Gives an empty string when the page has no such field. The pattern needs name directly before
// value and lower-case hex digits, so a change to the page's markup can break it.
QString csrfOf(const HttpResult& page) {
    static const QRegularExpression field(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    return field.match(QString::fromUtf8(page.body)).captured(1);
}

// Values are percent-encoded before they enter the query, so an & or = inside one cannot split the
// form. "round robin 123" travels as round%20robin%20123.
QByteArray form(const QList<QPair<QString, QString>>& fields) {
    QUrlQuery query;
    for (const auto& [name, value] : fields) {
        query.addQueryItem(name, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
    return query.toString(QUrl::FullyEncoded).toUtf8();
}

// The pairs of a chat as one instance lists them: question and answer.
QList<QPair<QString, QString>> pairsAt(const QString& origin, const QString& chatId) {
    // A new manager for each call brings no cookies and no open connection from earlier requests.
    QNetworkAccessManager network;
    QList<QPair<QString, QString>> pairs;
    // A failed request or a body of another shape ends up as an empty list, so callers check the
    // size or that the list is not empty.
    const QJsonArray stored =
        send(network, "GET", QUrl(origin + "/chat_messages/" + chatId)).json()["data"].toArray();
    for (const QJsonValue& pair : stored) {
        pairs.append(
            {pair.toObject()["question"].toString(), pair.toObject()["response"].toString()});
    }
    return pairs;
}

// Returns the raw body, so that comparing two instances covers order and formatting as well as
// content.
QByteArray chatsAt(const QString& origin, const QString& user) {
    QNetworkAccessManager network;
    return send(network, "GET", QUrl(origin + "/chats/" + user)).body;
}

sio::Value historyEntry(qint64 id, const QString& question, const QString& response) {
    return sio::Object{{"id", id},
                       {"question", question},
                       {"response", response},
                       {"image_url", nullptr},
                       {"chatInfo", nullptr}};
}

} // namespace

class TestServerCluster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _cluster = std::make_unique<LocalCluster>(LocalCluster::Options{
            QStringLiteral(KAVEX_SERVER_BINARY), QStringLiteral(KAVEX_HAPROXY_CONFIG), 3,
            kDemoDelayMs, 30000, kSaveIntervalMs});
        if (!_cluster->start()) {
            // Only missing software skips the tests. Any other failure to start counts as a real
            // one.
            if (_cluster->isMissingSoftware()) {
                QSKIP(qPrintable(QStringLiteral("the cluster needs PostgreSQL and HAProxy: ") +
                                 _cluster->whyNot()));
            }
            QFAIL(qPrintable(_cluster->whyNot()));
        }
    }
    void cleanupTestCase() { _cluster.reset(); }

    void instancesStartedTogetherMigrateOnce() {
        QSqlDatabase database = _clusterDatabase();
        QVERIFY(database.open());
        {
            // The inner scope destroys the query before the connection is closed and removed
            // below.
            QSqlQuery versions(QStringLiteral("SELECT version, COUNT(*) FROM schema_migrations "
                                              "GROUP BY version ORDER BY version"),
                               database);
            int rows = 0;
            while (versions.next()) {
                ++rows;
                // A count of 2 would mean that two instances had each recorded the same migration.
                QCOMPARE(versions.value(1).toInt(), 1);
            }
            // Without this an empty table would pass, since the loop would have checked nothing.
            QVERIFY(rows >= 2);
        }
        database.close();
        // Lets go of the last handle. Qt warns about a connection still in use if removeDatabase()
        // is called while one exists.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("cluster-check"));
    }

    void aFormFetchedFromOneInstancePostsToAnother() {
        QNetworkAccessManager browser; // keeps the token cookie like a browser
        const HttpResult page = send(browser, "GET", QUrl(_cluster->origin() + "/login"));
        QCOMPARE(page.status, 200);
        const QString csrf = csrfOf(page);
        // Stops here if the token was not found, before an empty one could make the sign-up fail
        // for a less obvious reason.
        QCOMPARE(csrf.size(), 32);
        const HttpResult signedUp = send(browser, "POST", QUrl(_cluster->origin() + "/signup"),
                                         form({{"csrf", csrf},
                                               {"email", "cluster@example.org"},
                                               {"name", "Кластер"},
                                               {"password", "round robin 123"}}),
                                         "application/x-www-form-urlencoded");
        QCOMPARE(signedUp.status, 303);
        QVERIFY(signedUp.header("Location").startsWith("kavex://auth?userId="));
        const QByteArray pageInstance = page.header("X-Kavex-Instance");
        const QByteArray postInstance = signedUp.header("X-Kavex-Instance");
        // If the page lacked the header, the comparison below would pass without showing that two
        // instances took part.
        QVERIFY(!pageInstance.isEmpty());
        QVERIFY2(pageInstance != postInstance, pageInstance.constData());

        // The account made on one instance signs in on the next one.
        const HttpResult signedIn = send(browser, "POST", QUrl(_cluster->origin() + "/login"),
                                         form({{"csrf", csrf},
                                               {"email", "cluster@example.org"},
                                               {"password", "round robin 123"}}),
                                         "application/x-www-form-urlencoded");
        QCOMPARE(signedIn.status, 303);
        QVERIFY(signedIn.header("X-Kavex-Instance") != postInstance);
    }

    void answersOutliveAnInstanceKilledMidAnswer() {
        // Every client opens its chat with a complete answer.
        std::vector<std::unique_ptr<Question>> first;
        for (int i = 0; i < kClients; ++i) {
            first.push_back(std::make_unique<Question>(_cluster->origin(), userOf(i),
                                                       QStringLiteral("Первый вопрос %1").arg(i),
                                                       QString()));
        }
        // Waits for ended, not over(), so a connection lost before the kill fails the test instead
        // of passing as a finished round.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(first.begin(), first.end(), [](const auto& q) { return q->ended; }),
            kAnswerTimeoutMs);

        // Then all ask again at once, and one instance dies while they stream.
        std::vector<std::unique_ptr<Question>> second;
        for (int i = 0; i < kClients; ++i) {
            const Question& before = *first.at(size_t(i));
            // An empty id would make the second question open a new chat, and the checks on stored
            // pairs would look in the wrong place.
            QVERIFY(!before.chatId.isEmpty());
            second.push_back(std::make_unique<Question>(
                _cluster->origin(), userOf(i), QStringLiteral("Второй вопрос %1").arg(i),
                before.chatId,
                sio::Array{historyEntry(before.pairId, QStringLiteral("Первый вопрос %1").arg(i),
                                        before.text)}));
        }
        // Past the first save of every growing answer.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(second.begin(), second.end(),
                                             [](const auto& q) { return q->fragments >= 20; }),
                                 kAnswerTimeoutMs);
        constexpr int kVictim = 1;
        // SIGKILL cannot be caught, so the instance has no chance to save or say goodbye. What
        // remains of its answers is what it had stored before.
        _cluster->kill(kVictim, SIGKILL);
        // A killed process is expected to report -1, where the drained one in the next test
        // reports 0.
        QCOMPARE(_cluster->waitForExit(kVictim), -1);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(second.begin(), second.end(), [](const auto& q) { return q->over(); }),
            kAnswerTimeoutMs);
        // Each question ends up either ended or cut off, so this count shows how many were
        // streaming through the victim.
        const int cut = int(
            std::count_if(second.begin(), second.end(), [](const auto& q) { return q->cutOff; }));
        // Round robin put some of the six on every instance.
        QVERIFY(cut >= 1);
        // At least one answer must have run to its end while the victim died.
        QVERIFY(cut < kClients);

        // Asked at their own addresses, so that both are checked whatever the balancer would
        // choose.
        const QStringList survivors{_cluster->instanceOrigin(0), _cluster->instanceOrigin(2)};
        for (int i = 0; i < kClients; ++i) {
            const Question& opened = *first.at(size_t(i));
            const Question& asked = *second.at(size_t(i));
            for (const QString& origin : survivors) {
                const auto pairs = pairsAt(origin, opened.chatId);
                QVERIFY(!pairs.isEmpty());
                QCOMPARE(pairs.front().second, opened.text);
                // Cut-off answers are left out here, because their pairs are checked only after
                // the victim has restarted.
                if (asked.ended) {
                    QCOMPARE(pairs.size(), 2);
                    QCOMPARE(pairs.at(1).second, asked.text);
                }
            }
        }

        // The next question of a chat cut off is answered by an instance still alive.
        const int cutIndex = int(
            std::find_if(second.begin(), second.end(), [](const auto& q) { return q->cutOff; }) -
            second.begin());
        // The index is valid because at least one answer was cut off, as checked above.
        const Question& opened = *first.at(size_t(cutIndex));
        // The history holds the first pair only. The cut-off question is left out, as its answer
        // never completed.
        Question third(
            _cluster->origin(), userOf(cutIndex), QStringLiteral("Третий вопрос"), opened.chatId,
            sio::Array{historyEntry(opened.pairId, QStringLiteral("Первый вопрос %1").arg(cutIndex),
                                    opened.text)});
        QTRY_VERIFY_WITH_TIMEOUT(third.over(), kAnswerTimeoutMs);
        QVERIFY(third.ended);
        QCOMPARE(third.chatId, opened.chatId);
        const auto afterThird = pairsAt(_cluster->origin(), opened.chatId);
        // Looks at the last pair and not at the number of pairs, which is settled only once the
        // victim is back.
        QCOMPARE(afterThird.back(), qMakePair(QStringLiteral("Третий вопрос"), third.text));

        // Back up, the killed instance files its cut-off answers as interrupted pairs in
        // their chats, and sees what the others stored meanwhile.
        QVERIFY(_cluster->restart(kVictim));
        for (int i = 0; i < kClients; ++i) {
            const Question& asked = *second.at(size_t(i));
            if (!asked.cutOff) {
                continue;
            }
            const auto pairs = pairsAt(_cluster->origin(), first.at(size_t(i))->chatId);
            // The chat asked a third time holds the first pair, the interrupted one and the third,
            // so 3. The other cut-off chats hold the first and the interrupted one, so 2.
            QCOMPARE(pairs.size(), i == cutIndex ? 3 : 2);
            // The interrupted pair must come second even in the chat that already has a third
            // answer: the list follows the order of asking, not the time of filing.
            QCOMPARE(pairs.at(1).first, QStringLiteral("Второй вопрос %1").arg(i));
            QVERIFY(!pairs.at(1).second.isEmpty());
            // The stored text may be shorter than what the client received after the last save,
            // but it must be a beginning of it.
            QVERIFY(asked.text.startsWith(pairs.at(1).second));
            // The id reached the client before the kill, so the row can be looked up although the
            // answer never ended.
            QCOMPARE(_storedFlag(asked.pairId, "interrupted"), 1);
        }
        for (const auto& asked : second) {
            if (asked->ended) {
                // Also proves that the row exists, since _storedFlag() gives -1 when it finds
                // none.
                QCOMPARE(_storedFlag(asked->pairId, "interrupted"), 0);
            }
        }
        for (int i = 0; i < kClients; ++i) {
            const QByteArray chats = chatsAt(_cluster->instanceOrigin(0), userOf(i));
            QVERIFY(chats.contains(first.at(size_t(i))->chatId.toUtf8()));
            // Instance 0 gave the reference, so the comparison starts at 1 and includes the
            // restarted victim.
            for (int instance = 1; instance < _cluster->instances(); ++instance) {
                QCOMPARE(chatsAt(_cluster->instanceOrigin(instance), userOf(i)), chats);
            }
        }
    }

    void aDrainingInstanceFinishesItsAnswersAndLeavesTheRotation() {
        constexpr int kStopped = 2;
        // One answer surely runs on the instance to be stopped, the others anywhere.
        std::vector<std::unique_ptr<Question>> questions;
        // Question 0 goes straight to the instance that will stop. Questions 1 and 2 take the
        // balancer and may land on any of the three.
        for (int i = 0; i < _cluster->instances(); ++i) {
            questions.push_back(std::make_unique<Question>(
                i == 0 ? _cluster->instanceOrigin(kStopped) : _cluster->origin(), userOf(100 + i),
                QStringLiteral("Перед остановкой"), QString()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(questions.begin(), questions.end(),
                                             [](const auto& q) { return q->fragments >= 3; }),
                                 kAnswerTimeoutMs);
        // Only sends the signal. The test goes on at once, so that the answers and the shutdown
        // overlap.
        _cluster->kill(kStopped, SIGTERM);
        // New clients go to the others while the stopping one finishes what it has.
        // One that reached the stopping instance just as it closed connects again, as the
        // app does.
        Question during(_cluster->origin(), userOf(200), QStringLiteral("Во время остановки"),
                        QString(), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(questions.begin(), questions.end(),
                                             [](const auto& q) { return q->over(); }),
                                 kAnswerTimeoutMs);
        for (const auto& question : questions) {
            // None may be cut off, above all not question 0, which ran on the stopping instance.
            QVERIFY(question->ended);
            QVERIFY(!question->chatId.isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(during.over(), kAnswerTimeoutMs);
        QVERIFY(during.ended);
        // Waited for only after the answers are over.
        const int exitCode = _cluster->waitForExit(kStopped);
        // On failure the message carries the exit code and the last 700 bytes of the instance's
        // log.
        QVERIFY2(
            exitCode == 0,
            (QByteArray::number(exitCode) + ' ' + _cluster->log(kStopped).right(700)).constData());
        QVERIFY(_cluster->log(kStopped).contains("\"event\":\"server.stopped\""));
        const QByteArray log = _cluster->log(kStopped);
        // Indexes count from 0 and instance names from 1, so index 2 appears in the log as kavex3.
        QVERIFY(log.contains("\"instance\":\"kavex3\""));
        QVERIFY(!log.contains("server.grace-over"));
    }

private:
    // The "cluster-check" connection to the cluster's database, not yet open; the caller
    // lets go of it and removes it when done.
    QSqlDatabase _clusterDatabase() const {
        // The name is fixed, so only one user at a time may hold the connection. It must be
        // removed before the next call adds it again.
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster-check"));
        const QUrl address(_cluster->database());
        database.setHostName(address.host());
        database.setPort(address.port());
        database.setUserName(address.userName());
        // The path of the address starts with a slash, which is not part of the database name.
        database.setDatabaseName(address.path().mid(1));
        return database;
    }

    // A column of one stored pair, read from the database itself.
    int _storedFlag(qint64 pairId, const char* column) {
        // Stays -1 when the database does not open, the query fails or no row has this id, so a
        // check for 0 or 1 then fails.
        int value = -1;
        {
            // Query and connection must go out of scope before removeDatabase() below, which
            // expects no handle to be left.
            QSqlDatabase database = _clusterDatabase();
            if (database.open()) {
                QSqlQuery row(database);
                // A column name cannot be bound as a value, so it is put into the text. Callers
                // pass fixed names; the id is bound.
                row.prepare(
                    QStringLiteral("SELECT %1 FROM pairs WHERE id = ?").arg(QLatin1String(column)));
                row.addBindValue(pairId);
                if (row.exec() && row.next()) {
                    value = row.value(0).toInt();
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cluster-check"));
        return value;
    }

    // Null until initTestCase() has run. The tests use it without checking.
    std::unique_ptr<LocalCluster> _cluster;
};

QTEST_GUILESS_MAIN(TestServerCluster)
#include "tst_server_cluster.moc"
