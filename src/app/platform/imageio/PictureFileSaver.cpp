// SPDX-License-Identifier: MIT
#include "platform/imageio/PictureFileSaver.h"

#include "platform/imageio/ImageDecoder.h"

#include <QSaveFile>

#include <coroutine>

namespace kavex::imageio {
namespace {

// Resumes the awaiting coroutine with the service's answer. The resumption is posted: the
// service is still walking its list of waiters when it calls back, and the coroutine's next
// fetch would change that list under it.
struct FetchAwaiter {
    ImageService& images;
    QUrl url;
    QObject* receiver;
    ImageService::Fetched result{};

    // Even cached bytes arrive through the service's callback, so the coroutine suspends every
    // time.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Capturing this is sound because the awaiter lives in the frame of the suspended
        // coroutine, which stays until it is resumed.
        images.fetch(url, receiver, [this, waiting](const ImageService::Fetched& fetched) {
            result = fetched;
            // The result is stored before the resumption is posted. With the receiver as context,
            // the posted call is dropped if the receiver is destroyed first.
            QMetaObject::invokeMethod(
                receiver, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    ImageService::Fetched await_resume() { return std::move(result); }
};

PictureFileSaver::Failure failureOf(ImageService::FetchError error) {
    switch (error) {
    case ImageService::FetchError::none:
        return PictureFileSaver::Failure::none;
    case ImageService::FetchError::refusedAddress:
        return PictureFileSaver::Failure::refusedAddress;
    case ImageService::FetchError::tooManyBytes:
        return PictureFileSaver::Failure::tooManyBytes;
    case ImageService::FetchError::timedOut:
        return PictureFileSaver::Failure::timedOut;
    case ImageService::FetchError::failed:
        break;
    }
    return PictureFileSaver::Failure::failed;
}

QString extensionOf(ImageFormat format) {
    return format == ImageFormat::jpeg ? QStringLiteral("jpg") : formatName(format);
}

} // namespace

PictureFileSaver::PictureFileSaver(ImageService& images, QObject* parent)
    : QObject(parent)
    , _images(images) {}

// The address is taken by value so that the coroutine's frame owns it across the suspension.
QCoro::Task<ImageService::Fetched> PictureFileSaver::_fetch(QUrl url) {
    FetchAwaiter awaiter{_images, std::move(url), this};
    co_return co_await awaiter;
}

namespace {
constexpr int kMaxCopies = 999;
} // namespace

QCoro::Task<QList<PictureFileSaver::Saved>> PictureFileSaver::save(QList<QUrl> urls, QDir dir,
                                                                   QString baseName) {
    QList<Saved> results;
    const int total = int(urls.size());
    // Strictly one after another: the next fetch starts only once this picture has been written or
    // given up.
    for (int i = 0; i < total; ++i) {
        // Locals, not temporaries, around co_await: g++ 12 mishandles those.
        const QUrl url = urls[i];
        Saved saved;
        saved.url = url;
        const ImageService::Fetched fetched = co_await _fetch(url);
        saved.failure = failureOf(fetched.error);
        if (saved.ok()) {
            // The bytes say what they are, whatever the address claims.
            const std::optional<ImageFormat> format = sniffFormat(fetched.bytes);
            if (!format) {
                saved.failure = Failure::notAPicture;
            } else {
                const QString extension = extensionOf(*format);
                // The number is the place in the list, not among the saved files: if the second of
                // three fails, the files are numbered 1 and 3.
                QString name = QStringLiteral("%1-%2.%3").arg(baseName).arg(i + 1).arg(extension);
                // A file already beside the export is the user's, never replaced.
                for (int copy = 2; dir.exists(name) && copy <= kMaxCopies; ++copy) {
                    name = QStringLiteral("%1-%2-%3.%4")
                               .arg(baseName)
                               .arg(i + 1)
                               .arg(copy)
                               .arg(extension);
                }
                // QSaveFile writes to a temporary file and puts it in place on commit, so a failed
                // write leaves no partial picture under the final name.
                QSaveFile file(dir.filePath(name));
                // Checked once more because the loop also ends when every name is taken, and a
                // commit would then replace the user's file.
                if (!dir.exists(name) && file.open(QIODevice::WriteOnly) &&
                    file.write(fetched.bytes) == fetched.bytes.size() && file.commit()) {
                    saved.fileName = name;
                } else {
                    saved.failure = Failure::notWritten;
                }
            }
        }
        // Failed pictures are recorded and counted as well, so results keep the order of the
        // addresses and progress reaches the total.
        results.append(saved);
        emit progressed(i + 1, total);
    }
    co_return results;
}

} // namespace kavex::imageio
