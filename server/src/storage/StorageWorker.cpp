// SPDX-License-Identifier: MIT
#include "storage/StorageWorker.h"

#include "app/Log.h"
#include "storage/StorageError.h"

#include <algorithm>

namespace kavex::server {

// Runs storage jobs in batches on a thread of its own, which also opens, uses and destroys the
// repository, since a Qt SQL connection belongs to the thread that created it. post() and
// saveProgress() add work under _lock and schedule one _runBatch(), which takes everything
// waiting, commits the jobs together, reports their results and then saves the progress. _queued
// and _done count the calls made and finished, and flush() waits on them.
StorageWorker::StorageWorker(const QString& location, const QString& instanceName)
    : _thread(std::make_unique<QThread>()) {
    _thread->setObjectName(QStringLiteral("storage"));
    _runner = new QObject;
    _runner->moveToThread(_thread.get());
    _thread->start();
    QString failure;
    // The blocking call makes the captured locals usable by reference and leaves _repository or
    // failure set by the time it returns.
    QMetaObject::invokeMethod(
        _runner,
        [&] {
            try {
                _repository = openRepository(location);
                _repository->setInstanceName(instanceName);
            } catch (const StorageError& error) {
                failure = QString::fromUtf8(error.what());
            }
        },
        Qt::BlockingQueuedConnection);
    if (!_repository) {
        // The runner lives on the storage thread and is deleted there, while that thread's event
        // loop still runs; quit() has to come after this.
        QMetaObject::invokeMethod(
            _runner, [this] { delete _runner; }, Qt::BlockingQueuedConnection);
        _thread->quit();
        _thread->wait();
        throw StorageError(failure.toStdString());
    }
}

// Waits for the queued work first, then destroys the repository on the thread that opened its
// connection.
StorageWorker::~StorageWorker() {
    flush();
    QMetaObject::invokeMethod(
        _runner,
        [this] {
            _repository.reset();
            delete _runner;
        },
        Qt::BlockingQueuedConnection);
    _thread->quit();
    _thread->wait();
}

// The job runs later on the storage thread, so whatever it captures must live until then. The step
// pointer is kept and not copied; a string literal meets that need.
void StorageWorker::post(const char* step, std::function<void(Repository&)> job) {
    Entry entry;
    entry.run = std::move(job);
    entry.settle = [step](const QString& error) {
        if (!error.isEmpty()) {
            log::error(
                QStringLiteral("answer.storage"),
                {{QStringLiteral("step"), QLatin1String(step)}, {QStringLiteral("reason"), error}});
        }
    };
    _enqueue(std::move(entry));
}

// Keeps only the newest text of each pair until the next batch. Saving pair 7, then 9, then 7
// again leaves two entries, with 7 in its old place holding the later text.
void StorageWorker::saveProgress(QList<AnswerProgress> answers) {
    if (answers.isEmpty()) {
        return;
    }
    const QMutexLocker lock(&_lock);
    for (AnswerProgress& answer : answers) {
        const auto found = _progressIndex.constFind(answer.pairId);
        if (found != _progressIndex.constEnd()) {
            _progress[*found] = std::move(answer);
        } else {
            _progressIndex.insert(answer.pairId, _progress.size());
            _progress.append(std::move(answer));
        }
    }
    // Counts calls and not answers, to match the single step added to _queued; otherwise flush()
    // would wait for the wrong total.
    ++_progressCalls;
    ++_queued;
    _schedule();
}

// Waits only for work queued before the call, as the target is fixed at the start. Calling it from
// a job would block forever, because _done advances only after the whole batch has run.
void StorageWorker::flush() {
    QMutexLocker lock(&_lock);
    const quint64 target = _queued;
    while (_done < target) {
        _settled.wait(&_lock);
    }
}

void StorageWorker::_enqueue(Entry entry) {
    const QMutexLocker lock(&_lock);
    _queue.push_back(std::move(entry));
    ++_queued;
    _schedule();
}

// Call with _lock held. The flag keeps many posts down to one pending run.
void StorageWorker::_schedule() {
    if (!_scheduled) {
        _scheduled = true;
        QMetaObject::invokeMethod(
            _runner, [this] { _runBatch(); }, Qt::QueuedConnection);
    }
}

void StorageWorker::_runBatch() {
    std::vector<Entry> batch;
    QList<AnswerProgress> grown;
    quint64 progressCalls = 0;
    {
        // The lock covers only the swap, so callers can queue more while the jobs run. Clearing
        // _scheduled here makes that later work schedule a run of its own.
        const QMutexLocker lock(&_lock);
        batch.swap(_queue);
        grown.swap(_progress);
        _progressIndex.clear();
        progressCalls = std::exchange(_progressCalls, 0);
        _scheduled = false;
    }
    std::vector<QString> errors(batch.size());
    QString commitError;
    if (!batch.empty()) {
        try {
            _repository->inTransaction([&] {
                for (size_t i = 0; i < batch.size(); ++i) {
                    try {
                        // The inner transaction undoes a failing job alone, so the other jobs in
                        // the batch can still be committed.
                        _repository->inTransaction([&] { batch[i].run(*_repository); });
                    } catch (const std::exception& failure) {
                        errors[i] = QString::fromUtf8(failure.what());
                    }
                }
            });
        } catch (const std::exception& failure) {
            commitError = QString::fromUtf8(failure.what());
        }
        // This thread's connection is its own: when the database went away, only a check
        // made here opens it again (the health check reopens the main thread's alone).
        if (!commitError.isEmpty() || std::all_of(errors.begin(), errors.end(),
                                                  [](const QString& e) { return !e.isEmpty(); })) {
            if (!_repository->isReady()) {
                log::warning(QStringLiteral("answer.storage"),
                             {{QStringLiteral("step"), QStringLiteral("reconnect")}});
            }
        }
    }
    // Reported only after the outer commit: if that fails, every job was rolled back, so each gets
    // the commit error even if it ran well.
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].settle) {
            batch[i].settle(commitError.isEmpty() ? errors[i] : commitError);
        }
    }
    // Saved after the jobs, so progress for a pair completed in this batch finds it complete, and
    // SqlRepository's saveProgress then changes nothing.
    if (!grown.isEmpty()) {
        try {
            _repository->saveProgressOf(grown);
        } catch (const StorageError& failure) {
            // The answers go on; only a crash before the next save would lose this part.
            log::warning(QStringLiteral("answer.storage"),
                         {{QStringLiteral("step"), QStringLiteral("progress")},
                          {QStringLiteral("reason"), QString::fromUtf8(failure.what())}});
        }
    }
    const QMutexLocker lock(&_lock);
    // Two posts and three progress calls raise _queued by 5 and, once handled, _done by 5, failed
    // ones included, so an error cannot leave flush() waiting.
    _done += batch.size() + progressCalls;
    _settled.wakeAll();
}

} // namespace kavex::server
