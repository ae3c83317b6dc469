// SPDX-License-Identifier: MIT
// One set of storage tests, run against SQLite and against a real PostgreSQL server.
#include "PostgresCluster.h"
#include "app/Log.h"
#include "query/InterruptedAnswers.h"
#include "storage/Repository.h"
#include "storage/StorageError.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

using namespace kavex::server;
using kavex::server::testing::PostgresCluster;

// Runs each storage test twice, once on a SQLite file and once on a PostgreSQL database, through
// the same Repository interface. The global data table names the backend, and init() turns that
// name into a new empty location and opens _repository on it, so no test sees rows left by
// another. cleanup() closes the repository after each test, while the PostgreSQL server in
// _postgres lives for the whole run. Tests that make sense on one backend only fetch the name
// again and skip or return early on the other.
class TestServerStorage : public QObject {
    Q_OBJECT

private slots:
    // A server that cannot start does not fail the run: the reason is printed once here, and
    // init() then skips just the PostgreSQL rows, so the SQLite half still runs.
    void initTestCase() {
        log::setQuiet(true);
        _postgres = std::make_unique<PostgresCluster>();
        if (!_postgres->isRunning()) {
            qWarning("PostgreSQL storage tests are skipped: %s", qPrintable(_postgres->whyNot()));
        }
    }
    void cleanupTestCase() { _postgres.reset(); }

    // Qt Test repeats every test function for each row of this global table. A function with its
    // own table runs once per combination, so the three unusable locations below give 2 x 3 = 6
    // runs.
    void initTestCase_data() {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    // Gives the test a database of its own. The location is kept in _location because some tests
    // reopen it or connect to it a second time.
    void init() {
        QFETCH_GLOBAL(QString, backend);
        if (backend == QLatin1String("sqlite")) {
            // The counter makes the path new each time: the first SQLite test gets
            // db1/kavex.sqlite, the next db2/kavex.sqlite. The dbN folder is not made here, so
            // openRepository has to create it.
            _location = QStringLiteral("sqlite:") +
                        _dir.filePath(QStringLiteral("db%1/kavex.sqlite").arg(++_count));
        } else {
            if (!_postgres->isRunning()) {
                QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") +
                                 _postgres->whyNot()));
            }
            _location = _postgres->newDatabase();
        }
        _repository = openRepository(_location);
    }
    void cleanup() { _repository.reset(); }

    // Nested parts of a transaction must fail independently. In PostgreSQL an error makes the
    // transaction refuse further commands until a rollback, so completePair after the caught error
    // can succeed only if the failed part was rolled back to its own savepoint.
    void aFailedPartOfATransactionIsUndoneAloneWhileTheRestCommits() {
        const ImageRecord picture{QStringLiteral("img-once"), "image/png", QByteArray(8, 'p')};
        qint64 kept = 0;
        bool partFailed = false;
        _repository->inTransaction([&] {
            kept = _repository->beginPair("u1", "Вопрос", "m", picture);
            try {
                // The same picture id again: the database itself refuses the part.
                _repository->beginPair("u1", "Отменённый", "m", picture);
            } catch (const StorageError&) {
                // Catching inside the lambda keeps the error from reaching the outer
                // inTransaction, which would otherwise give up the first pair too.
                partFailed = true;
            }
            _repository->completePair(kept, "Ответ", {}, "Чат");
        });
        QVERIFY(partFailed);
        const QList<ChatRecord> chats = _repository->chatsOf("u1");
        QCOMPARE(chats.size(), 1);
        QCOMPARE(_repository->pairsOf(chats.front().id).size(), 1);
        QCOMPARE(_repository->pairsOf(chats.front().id).front().id, kept);
        // A cutoff 60 seconds ahead covers every pair begun so far, so an empty list shows that
        // the refused beginPair left no pending row behind.
        QVERIFY(
            _repository->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(60)).isEmpty());
    }

    // An exception that leaves the lambda has to do two things: undo the pair and the chat that
    // completePair had opened, and still reach the caller of inTransaction, where the macro
    // expects it.
    void aTransactionThatThrowsUndoesAllItsParts() {
        QVERIFY_THROWS_EXCEPTION(StorageError, _repository->inTransaction([&] {
            const qint64 pair = _repository->beginPair("u2", "Вопрос", "m", std::nullopt);
            _repository->completePair(pair, "Ответ", {}, "Чат");
            throw StorageError("the batch is given up");
        }));
        QVERIFY(_repository->chatsOf("u2").isEmpty());
        // The connection is usable again at once.
        const qint64 pair = _repository->beginPair("u2", "Снова", "m", std::nullopt);
        QVERIFY(_repository->completePair(pair, "Да", {}, "Чат").isNewChat);
    }

    // A question is stored by beginPair but opens no chat until completePair. An empty chat id
    // there means a new chat, while an existing id appends to that chat.
    void aPairIsVisibleOnlyOnceCompletedAndListsInOrder() {
        const qint64 first = _repository->beginPair("u1", "Первый вопрос", "m", std::nullopt);
        QVERIFY(first > 0);
        QVERIFY(_repository->chatsOf("u1").isEmpty());

        const CompletedPair opened = _repository->completePair(first, "Ответ 1", {}, "Первый");
        QVERIFY(opened.isNewChat);
        QCOMPARE(opened.chat.userId, QStringLiteral("u1"));
        const qint64 second = _repository->beginPair("u1", "Второй", "m", std::nullopt);
        QVERIFY(second > first);
        const CompletedPair continued =
            _repository->completePair(second, "Ответ 2", opened.chat.id, "Второй");
        QVERIFY(!continued.isNewChat);
        QCOMPARE(continued.chat.id, opened.chat.id);
        // Not a strict comparison, because both completions can fall within the same clock tick.
        QVERIFY(continued.chat.updatedAt >= opened.chat.updatedAt);

        const QList<PairRecord> pairs = _repository->pairsOf(opened.chat.id);
        QCOMPARE(pairs.size(), 2);
        QCOMPARE(pairs.at(0).id, first);
        QCOMPARE(pairs.at(0).response, QStringLiteral("Ответ 1"));
        QCOMPARE(pairs.at(1).question, QStringLiteral("Второй"));
        QCOMPARE(_repository->chatsOf("u1").size(), 1);
    }

    // Renaming counts as activity: the older chat starts second and moves to the front once it is
    // renamed.
    void chatsListNewestActivityFirst() {
        const ChatRecord older = _repository->createChat("u1", "старый", {});
        // Without the pause both chats could get the same time, and their order would then be
        // undecided.
        QTest::qWait(5);
        const ChatRecord newer = _repository->createChat("u1", "новый", {});
        QCOMPARE(_repository->chatsOf("u1").front().id, newer.id);
        QTest::qWait(5);
        QVERIFY(_repository->renameChat(older.id, "переименован"));
        QCOMPARE(_repository->chatsOf("u1").front().name, QStringLiteral("переименован"));
    }

    // beginPair takes no chat id, so the pending pair does not depend on the chat and survives its
    // removal. completePair then gets an id that no longer exists and must open a new chat instead
    // of failing or losing the answer.
    void anAnswerForAChatRemovedMeanwhileOpensANewOne() {
        const ChatRecord chat = _repository->createChat("u1", "c", {{"q", "a"}});
        const qint64 pair = _repository->beginPair("u1", "q2", "m", std::nullopt);
        QVERIFY(_repository->removeChat(chat.id));
        const CompletedPair completed = _repository->completePair(pair, "a2", chat.id, "q2");
        QVERIFY(completed.isNewChat);
        QVERIFY(completed.chat.id != chat.id);
    }

    void discardedAndStalePairsLeaveNothingBehind() {
        const qint64 failed = _repository->beginPair("u1", "q", "m", std::nullopt);
        _repository->discardPair(failed);
        _repository->beginPair("u1", "cut off by a crash", "m", std::nullopt);
        // The result counts what was removed: 1, since the first pair was already discarded by
        // hand. The cutoff lies one second ahead so that a pair begun a moment ago counts as
        // stale.
        QCOMPARE(_repository->discardStalePairs(QDateTime::currentDateTimeUtc().addSecs(1)), 1);
        const qint64 kept = _repository->beginPair("u1", "q", "m", std::nullopt);
        const CompletedPair completed = _repository->completePair(kept, "a", {}, "q");
        // The same kind of cutoff now finds 0, because a completed pair is never stale, whatever
        // its age.
        QCOMPARE(_repository->discardStalePairs(QDateTime::currentDateTimeUtc().addSecs(1)), 0);
        QCOMPARE(_repository->pairsOf(completed.chat.id).size(), 1);
    }

    // Covers four states at the time of a crash: an answer partly saved for an existing chat, one
    // partly saved for a chat not yet opened, a question with nothing saved, and a finished pair.
    // Recovery files the first two, drops the third and leaves the last alone.
    void answersCutOffByACrashAreFiledWithWhatWasSaved() {
        const ChatRecord chat = _repository->createChat("u1", "Беседа", {{"q0", "a0"}});
        const qint64 followUp = _repository->beginPair("u1", "Дальше?", "m", std::nullopt);
        _repository->saveProgress(followUp, "Начало", chat.id);
        // Each save carries the whole text so far and replaces the previous one. Appending would
        // give the beginning twice and fail the comparison below.
        _repository->saveProgress(followUp, "Начало ответа", chat.id);
        const qint64 fresh =
            _repository->beginPair("u1", "Новый вопрос\nвторая строка", "m", std::nullopt);
        _repository->saveProgress(fresh, "Часть", {});
        const qint64 silent = _repository->beginPair("u1", "Без ответа", "m", std::nullopt);
        const qint64 done = _repository->beginPair("u1", "Готов", "m", std::nullopt);
        _repository->completePair(done, "весь ответ", chat.id, "Готов");
        // A late save on a completed pair must neither change its answer nor make it unfinished
        // again; both are checked further down.
        _repository->saveProgress(done, "поздно", chat.id);

        const QList<UnfinishedPair> unfinished =
            _repository->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(1));
        // The three are followUp, fresh and silent, oldest first, so front() is followUp.
        QCOMPARE(unfinished.size(), 3);
        QCOMPARE(unfinished.front().response, QStringLiteral("Начало ответа"));
        QCOMPARE(unfinished.front().targetChatId, chat.id);
        // With the cutoff a minute back nothing qualifies. This is what keeps recovery from
        // seizing answers that are still being written.
        QVERIFY(
            _repository->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(-60)).isEmpty());

        const RecoveredAnswers recovered =
            recoverInterruptedAnswers(*_repository, QDateTime::currentDateTimeUtc().addSecs(1));
        QCOMPARE(recovered.restored, 2);
        QCOMPARE(recovered.discarded, 1);
        const QList<PairRecord> inChat = _repository->pairsOf(chat.id);
        QCOMPARE(inChat.size(), 3);
        // followUp is filed after done was completed, yet it lists before it: pairs keep the order
        // in which they were begun, not the order in which they were finished.
        QCOMPARE(inChat.at(1).id, followUp);
        QCOMPARE(inChat.at(1).response, QStringLiteral("Начало ответа"));
        QCOMPARE(inChat.at(2).response, QStringLiteral("весь ответ"));
        const QList<ChatRecord> chats = _repository->chatsOf("u1");
        QCOMPARE(chats.size(), 2);
        // Recovery touches both chats, so their order by activity is not relied on; the new chat
        // is picked as the one whose id differs.
        const ChatRecord& opened = chats.front().id == chat.id ? chats.back() : chats.front();
        // The question has two lines and only the first becomes the chat name.
        QCOMPARE(opened.name, QStringLiteral("Новый вопрос"));
        QCOMPARE(_repository->pairsOf(opened.id).front().id, fresh);
        QCOMPARE(_repository->pairsOf(opened.id).front().response, QStringLiteral("Часть"));
        QVERIFY(_repository->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(1)).isEmpty());
        Q_UNUSED(silent);
    }

    void removingAChatTakesItsPairsAndPictures() {
        // The explicit length 7 matters: the bytes hold a zero after PNG, and without a length
        // QByteArray would stop there and keep only 4. The picture must come back with all 7.
        const ImageRecord picture{"0123456789abcdef0123456789abcdef", "image/png",
                                  QByteArray("\x89PNG\0\x01\x02", 7)};
        const qint64 pair = _repository->beginPair("u1", "q", "m", picture);
        const CompletedPair completed = _repository->completePair(pair, "a", {}, "q");
        QCOMPARE(_repository->pairsOf(completed.chat.id).front().imageId, picture.id);
        QCOMPARE(_repository->image(picture.id)->bytes, picture.bytes);
        QVERIFY(_repository->removeChat(completed.chat.id));
        QVERIFY(!_repository->image(picture.id));
        QVERIFY(_repository->pairsOf(completed.chat.id).isEmpty());
        // Removing the same chat again reports false, so a caller can tell that nothing was there.
        QVERIFY(!_repository->removeChat(completed.chat.id));
    }

    // Feedback is refused while the pair is pending and for a user who does not own it. Repeating
    // it as the owner still returns true, so a second click is not an error.
    void feedbackCountsOnlyForTheOwnerOfACompletedPair() {
        const qint64 pair = _repository->beginPair("u1", "q", "m", std::nullopt);
        QVERIFY(!_repository->addNegativeFeedback(pair, "u1"));
        _repository->completePair(pair, "a", {}, "q");
        QVERIFY(_repository->addNegativeFeedback(pair, "u1"));
        QVERIFY(_repository->addNegativeFeedback(pair, "u1"));
        QVERIFY(!_repository->addNegativeFeedback(pair, "u2"));
    }

    void accountsAreUniqueByEmailAndRemovalTakesTheirData() {
        AccountRecord account{
            "a1b2", "Mail@Example.org", "Имя", QByteArray(32, '\0'), QByteArray(16, '\xff'), 1000};
        QVERIFY(_repository->createAccount(account));
        // With a new id the only clash left is the email, which differs from the stored one in
        // letter case alone. The refusal therefore shows that uniqueness ignores case, as does the
        // lookup below.
        account.id = "other";
        account.email = "mail@example.ORG";
        QVERIFY(!_repository->createAccount(account));
        const std::optional<AccountRecord> found = _repository->accountByEmail("MAIL@example.org");
        QVERIFY(found);
        QCOMPARE(found->id, QStringLiteral("a1b2"));
        QCOMPARE(found->passwordHash, QByteArray(32, '\0'));
        // The byte 0xff occurs in no valid UTF-8 text, so the salt survives only if it is stored
        // as binary and not as a string.
        QCOMPARE(found->passwordSalt, QByteArray(16, '\xff'));

        _repository->createChat("a1b2", "мой", {{"q", "a"}});
        // This chat belongs to a user id with no account row, which createChat accepts. It must
        // outlive the removal of the other account.
        _repository->createChat("someone", "чужой", {});
        QVERIFY(_repository->removeAccount("a1b2"));
        QVERIFY(!_repository->account("a1b2"));
        QVERIFY(_repository->chatsOf("a1b2").isEmpty());
        QCOMPARE(_repository->chatsOf("someone").size(), 1);
    }

    // Follows two devices from being added to being removed, one by its own id and the other along
    // with the account. The lookup takes the 32-byte key digest, never the device id.
    void devicesAreFoundByTheirKeyDigestAndGoWithTheirAccount() {
        QVERIFY(_repository->createAccount(
            {"acc", "a@example.org", "Имя", QByteArray(32, 'h'), QByteArray(16, 's'), 1000}));
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-600);
        const DeviceRecord laptop{"dev1", "acc", "app", start, start};
        const DeviceRecord browser{"dev2", "acc", "web", start.addSecs(60), start.addSecs(60)};
        _repository->addDevice(laptop, QByteArray(32, '\x01'));
        _repository->addDevice(browser, QByteArray(32, '\x02'));
        // Compares the whole record, so the times must keep the precision they were given,
        // milliseconds included.
        QCOMPARE(*_repository->deviceByKey(QByteArray(32, '\x01')), laptop);
        QVERIFY(!_repository->deviceByKey(QByteArray(32, '\x03')));
        const QDateTime seen = start.addSecs(300);
        _repository->touchDevice("dev1", seen);
        QCOMPARE(_repository->deviceByKey(QByteArray(32, '\x01'))->lastSeenAt, seen);
        QCOMPARE(_repository->devicesOf("acc").size(), 2);
        // dev1 was last seen at start + 300 s and dev2 at start + 60 s, yet dev2 comes first: the
        // list does not follow last use, and touching a device does not move it.
        QCOMPARE(_repository->devicesOf("acc").front().id, QStringLiteral("dev2"));
        // Removal needs the owning account as well as the device id, so one user cannot sign out
        // another's device by knowing its id.
        QVERIFY(!_repository->removeDevice("someone-else", "dev1"));
        QVERIFY(_repository->removeDevice("acc", "dev1"));
        QVERIFY(!_repository->deviceByKey(QByteArray(32, '\x01')));
        _repository->setPassword("acc", QByteArray(32, 'n'), QByteArray(16, 't'), 600000);
        QCOMPARE(_repository->account("acc")->passwordIterations, 600000);
        QVERIFY(_repository->removeAccount("acc"));
        QVERIFY(_repository->devicesOf("acc").isEmpty());
        QVERIFY(!_repository->deviceByKey(QByteArray(32, '\x02')));
    }

    void textsTravelVerbatimAndNeverAsSql() {
        // Each piece would break a different shortcut: the quote ends an SQL literal, %1 is
        // replaced by QString::arg, ? is a placeholder for QSqlQuery, and the emoji needs four
        // bytes in UTF-8.
        const QString hostile = QStringLiteral("'); DROP TABLE chats; -- \"ё\" \\ 😀 %1 ?");
        const ChatRecord chat = _repository->createChat("u1", hostile, {{hostile, hostile}});
        QCOMPARE(_repository->chat(chat.id)->name, hostile);
        QCOMPARE(_repository->pairsOf(chat.id).front().response, hostile);
        // Pasted into the statement, this user id would make the condition true for every row and
        // return the chat made above. Bound as a value it matches nobody.
        QVERIFY(_repository->chatsOf("u1' OR '1'='1").isEmpty());
        QCOMPARE(_repository->chatsOf("u1").size(), 1);
    }

    void reopeningKeepsEverythingAndMigratesOnce() {
        const ChatRecord chat = _repository->createChat("u1", "останется", {{"q", "a"}});
        // The first repository is closed before the second opens, so what is read back comes from
        // the database and not from a live object. The second open must also accept a schema that
        // already exists.
        _repository.reset();
        _repository = openRepository(_location);
        QCOMPARE(_repository->chat(chat.id)->name, QStringLiteral("останется"));
        QCOMPARE(_repository->pairsOf(chat.id).size(), 1);
    }

    void theSqliteFolderAndFilesAreTheOwnersAlone() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("sqlite")) {
            QSKIP("files only SQLite makes");
        }
        const QString folder = _dir.filePath(QStringLiteral("private/nested"));
        const QString path = folder + QStringLiteral("/kavex.sqlite");
        // Kept open until the end of the test: SQLite deletes the -wal and -shm files when the
        // last connection closes, and the loop below needs them.
        std::unique_ptr<Repository> repository = openRepository(QStringLiteral("sqlite:") + path);
        repository->createChat("u1", "чат", {{"q", "a"}});
        // Qt reports the owner bits again as User bits when the current user owns the file, so
        // both sets are listed. The exact comparison then rules out any group or other access:
        // 0700 for folders, 0600 for files.
        constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadUser |
                                                    QFile::WriteUser | QFile::ExeUser;
        constexpr QFile::Permissions kOwnerFile =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        QCOMPARE(QFileInfo(folder).permissions(), kOwnerFolder);
        // The outer folder is checked too, since it was also missing and had to be created along
        // the way.
        QCOMPARE(QFileInfo(_dir.filePath(QStringLiteral("private"))).permissions(), kOwnerFolder);
        for (const QString& file :
             {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            QCOMPARE(QFileInfo(file).permissions(), kOwnerFile);
        }
    }

    void instancesOpeningTogetherMigrateOnce() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("postgresql")) {
            QSKIP("several instances share only a PostgreSQL database");
        }
        // init() has already migrated the database at _location, so the race needs one that no
        // repository has opened yet.
        const QString fresh = _postgres->newDatabase();
        constexpr int kInstances = 6;
        std::atomic_int failures{0};
        std::vector<std::thread> instances;
        for (int i = 0; i < kInstances; ++i) {
            // Each thread opens, uses and destroys its own repository, because a Qt SQL connection
            // may be used only in the thread that made it. StorageError is caught inside, as an
            // exception leaving a std::thread ends the process.
            instances.emplace_back([&] {
                try {
                    std::unique_ptr<Repository> repository = openRepository(fresh);
                    if (!repository->isReady()) {
                        ++failures;
                    }
                } catch (const StorageError&) {
                    ++failures;
                }
            });
        }
        for (std::thread& instance : instances) {
            instance.join();
        }
        QCOMPARE(failures.load(), 0);
    }

    void readinessReconnectsAfterTheDatabaseDroppedTheConnection() {
        QFETCH_GLOBAL(QString, backend);
        QVERIFY(_repository->isReady());
        if (backend != QLatin1String("postgresql")) {
            return;
        }
        {
            // The block ends the life of the query and the connection object before
            // removeDatabase, which otherwise warns that the connection is still in use.
            const QUrl address(_location);
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
            admin.setHostName(address.host());
            admin.setPort(address.port());
            admin.setUserName(address.userName());
            // The URL path starts with a slash, so /name becomes name.
            admin.setDatabaseName(address.path().mid(1));
            QVERIFY(admin.open());
            QSqlQuery cut(admin);
            // Ends every other session on this database, including the one held by _repository,
            // and spares the session that runs the query.
            QVERIFY(cut.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
            cut.finish();
            admin.close();
        }
        QSqlDatabase::removeDatabase("admin");
        // The first call after the cut must notice the dead connection, open a new one and report
        // true; the query after it shows that the new connection works.
        QVERIFY(_repository->isReady());
        QVERIFY(_repository->chatsOf("u1").isEmpty());
    }

    void readinessIsLostWithTheDatabase() {
        QFETCH_GLOBAL(QString, backend);
        if (backend != QLatin1String("postgresql")) {
            QSKIP("an embedded database cannot go away");
        }
        PostgresCluster doomed; // its own server, so that the others' stays up
        QVERIFY(doomed.isRunning());
        // Declared after the cluster, so it is destroyed first, and its closing has to cope with a
        // server that has already stopped.
        const std::unique_ptr<Repository> repository = openRepository(doomed.newDatabase());
        QVERIFY(repository->isReady());
        doomed.stop();
        // A lost server must be reported as false; an exception from isReady would fail the test.
        QVERIFY(!repository->isReady());
    }

    void unusableLocationsAreRefusedClearly_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("unknown scheme") << "mysql://x";
        QTest::newRow("empty sqlite path") << "sqlite:";
        // Port 1 on the local machine normally has no listener, so the connection is refused at
        // once instead of waiting for a timeout.
        QTest::newRow("unreachable postgres") << "postgresql://nobody@127.0.0.1:1/none";
    }
    void unusableLocationsAreRefusedClearly() {
        QFETCH(QString, location);
        // The error has to come from opening itself, not from the first query, so a bad setting
        // shows up at startup.
        QVERIFY_THROWS_EXCEPTION(StorageError, openRepository(location));
    }

private:
    std::unique_ptr<PostgresCluster> _postgres;
    std::unique_ptr<Repository> _repository;
    QTemporaryDir _dir;
    QString _location;
    int _count = 0;
};

// The guiless main creates a QCoreApplication, which the SQL drivers need, without requiring a
// display. The moc file is included because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestServerStorage)
#include "tst_server_storage.moc"
