// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imageio/ImageDecoder.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace kavex::imageio {

// The one way a screen gets a picture known by its address: fetched within its limits,
// kept a while in a small cache by address, decoded within the decoder's bounds.
class ImageService : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxFetchBytes = 20LL * 1024 * 1024;
    static constexpr int kStallTimeoutMs = 30000; // no byte for this long ends a fetch
    static constexpr int kTotalTimeoutMs = 60000;
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kCacheBytes = 32LL * 1024 * 1024;

    enum class FetchError { none, refusedAddress, tooManyBytes, timedOut, failed };
    struct Fetched {
        QByteArray bytes;
        FetchError error = FetchError::none;
        [[nodiscard]] bool ok() const { return error == FetchError::none; }
    };
    struct Loaded {
        QImage image;
        FetchError fetchError = FetchError::none;
        DecodeError decodeError = DecodeError::none;
        [[nodiscard]] bool ok() const { return !image.isNull(); }
    };
    using FetchDone = std::function<void(const Fetched&)>;
    using LoadDone = std::function<void(const Loaded&)>;

    explicit ImageService(QObject* parent = nullptr);
    ~ImageService() override;

    // Calls `done` later from the event loop, never from inside the call, and only while
    // `receiver` (required) lives. Asks for one address at once are served by one download; a
    // download nobody waits for any more is dropped.
    void fetch(const QUrl& url, QObject* receiver, FetchDone done);
    // Fetches and decodes; `fitSide` as for decodeImage.
    void load(const QUrl& url, int fitSide, QObject* receiver, LoadDone done);

    [[nodiscard]] bool isCached(const QUrl& url) const;
    [[nodiscard]] int downloadsStarted() const { return _downloadsStarted; }
    [[nodiscard]] int downloadsInFlight() const { return int(_downloads.size()); }

private:
    struct Waiter {
        QPointer<QObject> receiver;
        FetchDone done;
        // Drops the download when the receiver goes first; let go once the download ends.
        QMetaObject::Connection watch;
    };
    struct Download {
        QPointer<QNetworkReply> reply;
        std::vector<Waiter> waiters;
        FetchError error = FetchError::none;
    };

    void _start(const QString& key, const QUrl& url);
    // Ends a download early for `error`; its waiters hear of it when it finishes.
    void _stop(const QString& key, QNetworkReply* reply, FetchError error);
    void _finish(const QString& key, const Fetched& result);
    void _dropIfUnwanted(const QString& key);
    static void _deliver(const Waiter& waiter, const Fetched& result);
    [[nodiscard]] QNetworkAccessManager& _network();

    QNetworkAccessManager* _manager = nullptr; // made on the first download
    QCache<QString, QByteArray> _cache;
    QHash<QString, Download> _downloads;
    int _downloadsStarted = 0;
};

} // namespace kavex::imageio
