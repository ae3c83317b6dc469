// SPDX-License-Identifier: MIT
#include "storage/StorageWorker.h"

#include "app/Log.h"
#include "storage/StorageError.h"

#include <QHash>

namespace kavex::server {

StorageWorker::StorageWorker(const QString& location, const QString& instanceName)
    : _thread(std::make_unique<QThread>()) {
    _thread->setObjectName(QStringLiteral("storage"));
    _runner = new QObject;
    _runner->moveToThread(_thread.get());
    _thread->start();
    QString failure;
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
        QMetaObject::invokeMethod(
            _runner, [this] { delete _runner; }, Qt::BlockingQueuedConnection);
        _thread->quit();
        _thread->wait();
        throw StorageError(failure.toStdString());
    }
}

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

void StorageWorker::saveProgress(QList<AnswerProgress> answers) {
    if (answers.isEmpty()) {
        return;
    }
    Entry entry;
    entry.progress = std::move(answers);
    entry.settle = [](const QString& error) {
        if (!error.isEmpty()) {
            // The answers go on; only a crash before the next save would lose this part.
            log::warning(QStringLiteral("answer.storage"),
                         {{QStringLiteral("step"), QStringLiteral("progress")},
                          {QStringLiteral("reason"), error}});
        }
    };
    _enqueue(std::move(entry));
}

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
    if (!_scheduled) {
        _scheduled = true;
        QMetaObject::invokeMethod(
            _runner, [this] { _runBatch(); }, Qt::QueuedConnection);
    }
}

void StorageWorker::_runBatch() {
    std::vector<Entry> batch;
    {
        const QMutexLocker lock(&_lock);
        batch.swap(_queue);
        _scheduled = false;
    }
    std::vector<QString> errors(batch.size());
    const auto runPart = [this](const std::function<void()>& part, QString& error) {
        try {
            _repository->inTransaction(part);
        } catch (const StorageError& failure) {
            error = QString::fromUtf8(failure.what());
        }
    };
    QString commitError;
    try {
        _repository->inTransaction([&] {
            for (size_t i = 0; i < batch.size();) {
                if (batch[i].run) {
                    runPart([&] { batch[i].run(*_repository); }, errors[i]);
                    ++i;
                    continue;
                }
                // A run of progress saves: one statement run for all of them, and only the
                // latest text of each answer when saves came faster than the commits.
                size_t end = i;
                QList<AnswerProgress> grown;
                QHash<qint64, qsizetype> latest;
                while (end < batch.size() && !batch[end].run) {
                    for (AnswerProgress& answer : batch[end].progress) {
                        const auto found = latest.constFind(answer.pairId);
                        if (found != latest.constEnd()) {
                            grown[*found] = std::move(answer);
                        } else {
                            latest.insert(answer.pairId, grown.size());
                            grown.append(std::move(answer));
                        }
                    }
                    ++end;
                }
                QString error;
                runPart([&] { _repository->saveProgressOf(grown); }, error);
                for (size_t k = i; k < end; ++k) {
                    errors[k] = error;
                }
                i = end;
            }
        });
    } catch (const StorageError& failure) {
        commitError = QString::fromUtf8(failure.what());
    }
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].settle) {
            batch[i].settle(commitError.isEmpty() ? errors[i] : commitError);
        }
    }
    const QMutexLocker lock(&_lock);
    _done += batch.size();
    _settled.wakeAll();
}

} // namespace kavex::server
