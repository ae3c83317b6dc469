// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"
#include "storage/Repository.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kavex::server {

// What a storage job came back with: a value, or the reason it failed.
template <class T>
struct StorageResult {
    std::optional<T> value;
    QString error;
};

// The storage of the answer channel, on a thread of its own with a connection of its own,
// so that a slow write never holds up the streams. Jobs run in the order they came, in
// batches: whatever queued up while one batch ran is the next, committed in one
// transaction, each job a part that fails alone. The answers' progress saves wait beside
// the jobs, only the latest text of each answer kept, and are written after each batch in
// one transaction of their own: they never hold up a job, and a flood of them cannot pile
// up (a save that comes after its pair is completed or discarded changes nothing). A
// job's reply comes back on the thread that asked, after the commit that made its work
// durable, and only while the object it is for still exists.
class StorageWorker {
public:
    // Opens its own connection to location on its thread; throws StorageError.
    StorageWorker(const QString& location, const QString& instanceName);
    // Runs what is queued, then closes the connection.
    ~StorageWorker();
    StorageWorker(const StorageWorker&) = delete;
    StorageWorker& operator=(const StorageWorker&) = delete;

    // Runs job on the storage thread; reply comes on for's thread once it is committed.
    // Call from for's thread.
    template <class T>
    void call(QObject* for_, std::function<T(Repository&)> job,
              std::function<void(StorageResult<T>)> reply);
    // Runs job on the storage thread; nobody waits for it. Failures are logged.
    void post(const char* step, std::function<void(Repository&)> job);
    // Keeps the grown answers; the saves of one batch run together.
    void saveProgress(QList<AnswerProgress> answers);
    // Returns once everything queued before the call is committed (or failed).
    void flush();
    [[nodiscard]] QThread* thread() const { return _thread.get(); }

private:
    struct Entry {
        // Runs in the batch; throws StorageError.
        std::function<void(Repository&)> run;
        // Told the outcome after the commit: empty when it held.
        std::function<void(const QString& error)> settle;
    };

    void _enqueue(Entry entry);
    // Under the lock.
    void _schedule();
    void _runBatch();

    std::unique_ptr<QThread> _thread;
    QObject* _runner = nullptr;
    std::unique_ptr<Repository> _repository;
    QMutex _lock;
    QWaitCondition _settled;
    std::vector<Entry> _queue;
    QList<AnswerProgress> _progress;
    QHash<qint64, qsizetype> _progressIndex;
    quint64 _progressCalls = 0;
    bool _scheduled = false;
    quint64 _queued = 0;
    quint64 _done = 0;
};

template <class T>
void StorageWorker::call(QObject* for_, std::function<T(Repository&)> job,
                         std::function<void(StorageResult<T>)> reply) {
    // Lives on the asking thread until the reply has been handed over there, so that the
    // storage thread always has somewhere to post it.
    auto* mailbox = new QObject;
    auto result = std::make_shared<StorageResult<T>>();
    Entry entry;
    entry.run = [job = std::move(job), result](Repository& repository) {
        result->value = job(repository);
    };
    entry.settle = [mailbox, result, guard = QPointer<QObject>(for_),
                    reply = std::move(reply)](const QString& error) mutable {
        if (!error.isEmpty()) {
            result->value.reset();
            result->error = error;
        }
        QMetaObject::invokeMethod(
            mailbox,
            [mailbox, result, guard, reply = std::move(reply)] {
                if (guard) {
                    reply(std::move(*result));
                }
                delete mailbox;
            },
            Qt::QueuedConnection);
    };
    _enqueue(std::move(entry));
}

} // namespace kavex::server
