// SPDX-License-Identifier: MIT
#include "rendering/highlight/HighlightService.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>

namespace kavex::rendering {

// Answers highlight requests from a cache and computes the missing ones one at a time on the
// global thread pool. lookup() queues a request and _startNext() hands the front one to a worker,
// which posts its result back to this object's thread. There the result is cached, _finish() emits
// ready() and the next request starts. Cache, queue and busy flag are touched only on that thread,
// so they need no lock.
HighlightService::HighlightService(QObject* parent)
    : QObject(parent) {
    _cache.setMaxCost(4 << 20); // cost: characters of code
}

HighlightService& HighlightService::instance() {
    static HighlightService* service = new HighlightService(QCoreApplication::instance());
    return *service;
}

quint64 HighlightService::keyOf(const QString& language, const QString& code) {
    return qHashMulti(0x4b61766578ULL, language, code);
}

std::shared_ptr<const HighlightResult> HighlightService::lookup(const QString& language,
                                                                const QString& code) {
    const quint64 key = keyOf(language, code);
    if (auto* cached = _cache.object(key))
        return *cached;
    if (_synchronous) {
        auto result =
            std::make_shared<const HighlightResult>(CodeHighlighter::highlight(language, code));
        // The cache owns a shared pointer, so a result that is evicted, or too large to be kept,
        // lives on with its holders. The extra 1 gives empty code a cost too.
        _cache.insert(key, new std::shared_ptr<const HighlightResult>(result),
                      int(code.size()) + 1);
        return result;
    }
    for (const Request& request : _queue) {
        if (request.key == key)
            return nullptr;
    }
    // While a block streams, each version makes the one before it stale.
    std::erase_if(_queue, [&](const Request& request) {
        // A queued "int" is dropped when "int x" arrives in the same language.
        return request.language == language && code.startsWith(request.code);
    });
    _queue.push_back({key, language, code});
    _startNext();
    return nullptr;
}

void HighlightService::_startNext() {
    if (_busy || _queue.empty())
        return;
    _busy = true;
    Request request = std::move(_queue.front());
    _queue.pop_front();
    QThreadPool::globalInstance()->start([this, request] {
        auto result = std::make_shared<const HighlightResult>(
            CodeHighlighter::highlight(request.language, request.code));
        QMetaObject::invokeMethod(
            this,
            [this, key = request.key, result, size = int(request.code.size())] {
                // Caching comes before ready(), so a slot that calls lookup() again can find the
                // result.
                _cache.insert(key, new std::shared_ptr<const HighlightResult>(result), size + 1);
                _finish(key, result);
            },
            Qt::QueuedConnection);
    });
}

void HighlightService::_finish(quint64 key, std::shared_ptr<const HighlightResult>) {
    _busy = false;
    emit ready(key);
    _startNext();
}

} // namespace kavex::rendering
