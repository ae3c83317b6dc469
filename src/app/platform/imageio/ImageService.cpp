// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageService.h"

#include "platform/imageio/ImageUrlRule.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace kavex::imageio {

// Fetches pictures by address and shares the work: a request is answered from the cache or joins
// the download running under the same key, and only the first one starts a download. The reply's
// finished handler is the one place that reads the bytes, fills the cache and answers the waiters.
// An early stop records its error in the entry and then aborts, so that handler finds the reason
// there. When all receivers are gone, the entry is removed and the reply cut off with nobody
// answered. Cache costs are counted in KiB, so the 32 MiB limit is 32768.
ImageService::ImageService(QObject* parent)
    : QObject(parent)
    , _cache(int(kCacheBytes / 1024)) {}

ImageService::~ImageService() {
    for (auto& download : _downloads) {
        if (download.reply) {
            // Disconnected first, because abort emits finished, and that handler would take
            // entries out of the hash this loop is walking.
            download.reply->disconnect(this);
            download.reply->abort();
        }
    }
}

bool ImageService::isCached(const QUrl& url) const {
    return _cache.contains(url.toString(QUrl::FullyEncoded));
}

void ImageService::fetch(const QUrl& url, QObject* receiver, FetchDone done) {
    const Waiter waiter{receiver, std::move(done), {}};
    const QString key = url.toString(QUrl::FullyEncoded);
    if (!isAllowedImageUrl(url)) {
        QTimer::singleShot(0, this, [waiter] {
            _deliver(waiter, {{}, FetchError::refusedAddress});
        });
        return;
    }
    if (const QByteArray* cached = _cache.object(key)) {
        // The bytes are copied into the lambda because the cache may evict its object before the
        // timer fires.
        QTimer::singleShot(0, this, [waiter, bytes = *cached] {
            _deliver(waiter, {bytes, FetchError::none});
        });
        return;
    }
    // Asked before the operator[] below, which creates a missing entry and would make every
    // download look as if it were running.
    const bool running = _downloads.contains(key);
    Waiter& waiting = _downloads[key].waiters.emplace_back(waiter);
    if (receiver != nullptr) {
        waiting.watch =
            connect(receiver, &QObject::destroyed, this, [this, key] { _dropIfUnwanted(key); });
    }
    if (!running) {
        _start(key, url);
    }
}

void ImageService::load(const QUrl& url, int fitSide, QObject* receiver, LoadDone done) {
    // Decoding happens in the callback, once for each request: the cache holds the fetched bytes,
    // not images, so requests with different fitSide values can share one download.
    fetch(url, receiver, [fitSide, done = std::move(done)](const Fetched& fetched) {
        if (!fetched.ok()) {
            done(Loaded{{}, fetched.error, DecodeError::none});
            return;
        }
        DecodedImage decoded = decodeImage(fetched.bytes, fitSide);
        done(Loaded{std::move(decoded.image), FetchError::none, decoded.error});
    });
}

void ImageService::_start(const QString& key, const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kStallTimeoutMs);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Every hop of a redirect meets the same rule as the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = _network().get(request);
    ++_downloadsStarted;
    _downloads[key].reply = reply;
    // Under the user-verified policy Qt waits at each redirect until redirectAllowed is emitted.
    connect(reply, &QNetworkReply::redirected, this, [this, key, reply](const QUrl& next) {
        if (isAllowedImageUrl(next)) {
            emit reply->redirectAllowed();
        } else {
            _stop(key, reply, FetchError::refusedAddress);
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, key, reply](qint64 received, qint64 total) {
                // The total is the announced length, or -1 when unknown, so an oversized picture
                // can be stopped early; the received count catches a server that announces
                // nothing.
                if (received > kMaxFetchBytes || total > kMaxFetchBytes) {
                    _stop(key, reply, FetchError::tooManyBytes);
                }
            });
    // The stall timeout starts over whenever bytes arrive, so a slow trickle could go on for very
    // long; this timer bounds the whole download. As a child of the reply it is deleted with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this,
            [this, key, reply] { _stop(key, reply, FetchError::timedOut); });
    deadline->start(kTotalTimeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, key, reply] {
        reply->deleteLater();
        Fetched result;
        // A reason recorded by _stop comes before the reply's own error, which after an abort only
        // says that it was cancelled.
        result.error = _downloads.value(key).error;
        if (result.error == FetchError::none) {
            // With no recorded reason, a cancelled reply means the transfer timeout ended it.
            if (reply->error() == QNetworkReply::OperationCanceledError ||
                reply->error() == QNetworkReply::TimeoutError) {
                result.error = FetchError::timedOut;
            } else if (reply->error() != QNetworkReply::NoError) {
                result.error = FetchError::failed;
            } else {
                // Reading one byte past the limit tells a picture of exactly 20 MiB, which passes,
                // from a larger one.
                result.bytes = reply->read(kMaxFetchBytes + 1);
                if (result.bytes.size() > kMaxFetchBytes) {
                    result = {{}, FetchError::tooManyBytes};
                } else if (result.bytes.isEmpty()) {
                    result.error = FetchError::failed;
                }
            }
        }
        if (result.ok()) {
            // The cache owns the new array. A 300 KiB picture costs 300; one below 1 KiB costs 1
            // instead of 0, so that it still counts towards the limit.
            _cache.insert(key, new QByteArray(result.bytes),
                          std::max<qsizetype>(1, result.bytes.size() / 1024));
        }
        _finish(key, result);
    });
}

void ImageService::_stop(const QString& key, QNetworkReply* reply, FetchError error) {
    const auto found = _downloads.find(key);
    // The reply is compared because the key may by now belong to a newer download of the same
    // address.
    if (found != _downloads.end() && found->reply == reply) {
        found->error = error;
    }
    // The finished handler this sets off takes the entry out of the hash, so the iterator must not
    // be used afterwards.
    reply->abort();
}

void ImageService::_finish(const QString& key, const Fetched& result) {
    // Taken out before anyone is answered, so a callback that asks for the same address again does
    // not join a download that has ended.
    const Download download = _downloads.take(key);
    for (const Waiter& waiter : download.waiters) {
        disconnect(waiter.watch);
        _deliver(waiter, result);
    }
}

void ImageService::_dropIfUnwanted(const QString& key) {
    const auto found = _downloads.find(key);
    if (found == _downloads.end()) {
        return;
    }
    // QPointers are already cleared when destroyed is emitted, so the receiver that is just going
    // does not count as still waiting.
    for (const Waiter& waiter : found->waiters) {
        if (waiter.receiver) {
            return;
        }
    }
    for (const Waiter& waiter : found->waiters) {
        disconnect(waiter.watch);
    }
    // Copied out because erasing the entry ends the iterator. With the reply disconnected the
    // finished handler will not run, so the reply has to be deleted here.
    QPointer<QNetworkReply> reply = found->reply;
    _downloads.erase(found);
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ImageService::_deliver(const Waiter& waiter, const Fetched& result) {
    // A receiver may have gone while others kept the download alive; it is passed over.
    if (waiter.receiver && waiter.done) {
        waiter.done(result);
    }
}

QNetworkAccessManager& ImageService::_network() {
    if (_manager == nullptr) {
        _manager = new QNetworkAccessManager(this);
    }
    return *_manager;
}

} // namespace kavex::imageio
