// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/highlight/CodeHighlighter.h"

#include <QCache>
#include <QObject>

#include <deque>
#include <memory>

namespace kavex::rendering {

using HighlightResult = std::vector<HighlightSpan>;

// Highlights code off the UI thread and keeps recent results, so that painting never
// waits: lookup() answers at once, with nothing when the colours are not ready yet, and
// ready() tells when they are. Lives on the GUI thread.
class HighlightService : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static HighlightService& instance();

    [[nodiscard]] static quint64 keyOf(const QString& language, const QString& code);
    // The spans when known; otherwise null, and the work is queued.
    [[nodiscard]] std::shared_ptr<const HighlightResult> lookup(const QString& language,
                                                                const QString& code);
    // For tools and tests: highlight on the calling thread when lookup() would queue.
    void setSynchronous(bool synchronous) { _synchronous = synchronous; }

signals:
    void ready(quint64 key);

private:
    struct Request {
        quint64 key;
        QString language;
        QString code;
    };

    explicit HighlightService(QObject* parent = nullptr);
    void _startNext();
    void _finish(quint64 key, std::shared_ptr<const HighlightResult> result);

    QCache<quint64, std::shared_ptr<const HighlightResult>> _cache;
    std::deque<Request> _queue;
    bool _busy = false;
    bool _synchronous = false;
};

} // namespace kavex::rendering
