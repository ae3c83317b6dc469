// SPDX-License-Identifier: MIT
// The answer channel's storage thread: replies after commit on the asking thread, jobs that
// fail alone, replies for objects that are gone, and flushing before shutdown.
#include "app/Log.h"
#include "storage/StorageError.h"
#include "storage/StorageWorker.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kavex::server;

// Runs StorageWorker against a new SQLite file for each test, with a second Repository on the same
// location to see from outside what has been committed. Work goes in through call, which takes a
// job and a reply, or through saveProgress, which has no reply. Replies to call are delivered
// through the asking thread's event loop, so a test either spins that loop with QTRY until its
// results arrive or uses flush to wait for the work itself. The main connection has to be opened
// before the worker, because opening it makes the schema.
class TestServerStorageWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { log::setQuiet(true); }

    void init() {
        // The growing number gives each test its own file in the shared directory, w1.sqlite and
        // then w2.sqlite, so the exact row counts checked below can't include rows of an earlier
        // test.
        _location =
            QStringLiteral("sqlite:") + _dir.filePath(QStringLiteral("w%1.sqlite").arg(++_count));
        // The schema is made by the main connection, as the server does at start.
        _main = openRepository(_location);
        _worker = std::make_unique<StorageWorker>(_location, QStringLiteral("test"));
    }
    void cleanup() {
        // Closed in the reverse order of init, so the worker is gone before the connection that
        // made its schema.
        _worker.reset();
        _main.reset();
    }

    void aReplyComesOnTheAskingThreadOnceItsWorkIsCommitted() {
        QObject asker;
        std::optional<StorageResult<CompletedPair>> result;
        QThread* replyThread = nullptr;
        // Starts at a value no count can have, so an unset result can't be mistaken for an empty
        // list.
        int chatsSeenByOthers = -1;
        _worker->call<CompletedPair>(
            &asker,
            [](Repository& repository) {
                const qint64 pair = repository.beginPair("u1", "Вопрос", "m", std::nullopt);
                return repository.completePair(pair, "Ответ", {}, "Чат");
            },
            [&](StorageResult<CompletedPair> completed) {
                replyThread = QThread::currentThread();
                // Counted inside the reply and over the other connection, which sees the chat only
                // if the worker had committed before it replied. Counting after the wait would
                // also accept a commit that came later than the reply.
                chatsSeenByOthers = int(_main->chatsOf("u1").size());
                result = std::move(completed);
            });
        // The macro keeps this thread's event loop running, without which the reply would never be
        // delivered. The reply sets result last, so the other two variables are filled once it has
        // a value.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(replyThread, QThread::currentThread());
        QVERIFY(result->value);
        QVERIFY(result->error.isEmpty());
        QCOMPARE(chatsSeenByOthers, 1);
        QCOMPARE(_main->pairsOf(result->value->chat.id).front().response, QStringLiteral("Ответ"));
    }

    void aFailingJobFailsAloneAmongTheJobsQueuedWithIt() {
        QObject asker;
        const ImageRecord picture{QStringLiteral("img-twice"), "image/png", QByteArray(8, 'p')};
        // Sized before the jobs are queued and not resized later, since each reply writes to its
        // own slot through a reference.
        std::vector<std::optional<StorageResult<qint64>>> results(3);
        for (size_t i = 0; i < results.size(); ++i) {
            _worker->call<qint64>(
                &asker,
                [i, picture](Repository& repository) {
                    // The second takes the first one's picture id, which the database refuses.
                    return repository.beginPair("u1", QStringLiteral("q%1").arg(i), "m",
                                                i < 2 ? std::optional(picture) : std::nullopt);
                },
                [&results, i](StorageResult<qint64> begun) { results[i] = std::move(begun); });
        }
        QTRY_VERIFY_WITH_TIMEOUT(results[0] && results[1] && results[2], 10000);
        QVERIFY(results[0]->value);
        QVERIFY(!results[1]->value);
        QVERIFY(!results[1]->error.isEmpty());
        QVERIFY(results[2]->value);
        // Jobs 0 and 2 each leave a pair and the refused job leaves none, hence 2. The cutoff lies
        // a minute ahead so that pairs begun just now fall before it.
        QCOMPARE(_main->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(60)).size(), 2);
    }

    void aReplyForAnObjectThatIsGoneIsDropped() {
        auto asker = std::make_unique<QObject>();
        bool replied = false;
        _worker->call<int>(
            asker.get(), [](Repository&) { return 1; },
            [&replied](StorageResult<int>) { replied = true; });
        // The order is what is tested: the job is done while the asker still lives, the asker is
        // destroyed before the event loop runs again, and processEvents then gives a late reply
        // its chance to show up.
        _worker->flush();
        asker.reset();
        QCoreApplication::processEvents();
        QVERIFY(!replied);
    }

    void flushReturnsOnceEveryQueuedSaveIsDone() {
        const qint64 pair = _main->beginPair("u1", "Вопрос", "m", std::nullopt);
        QString text;
        for (int i = 0; i < 50; ++i) {
            text += QStringLiteral("часть %1 ").arg(i);
            // Each save carries the whole text so far, not just the new part. The text of i = 49
            // must therefore be what remains, and a save lost at the end or applied out of order
            // would leave a shorter one.
            _worker->saveProgress({AnswerProgress{pair, text, {}}});
        }
        _worker->flush();
        const QList<UnfinishedPair> unfinished =
            _main->unfinishedPairs(QDateTime::currentDateTimeUtc().addSecs(60));
        QCOMPARE(unfinished.size(), 1);
        QCOMPARE(unfinished.front().response, text);
    }

private:
    QTemporaryDir _dir;
    int _count = 0;
    QString _location;
    std::unique_ptr<Repository> _main;
    std::unique_ptr<StorageWorker> _worker;
};

QTEST_GUILESS_MAIN(TestServerStorageWorker)
#include "tst_server_storageworker.moc"
