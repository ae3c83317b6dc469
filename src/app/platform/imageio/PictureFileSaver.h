// SPDX-License-Identifier: MIT
#pragma once

#include "platform/imageio/ImageService.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kavex::imageio {

// Saves pictures known by their addresses as files beside a document: fetched one at a
// time through the image service (its limits hold), each named after the document and its
// place in the list, with the extension its bytes say.
class PictureFileSaver : public QObject {
    Q_OBJECT

public:
    enum class Failure {
        none,
        refusedAddress,
        tooManyBytes,
        timedOut,
        failed,
        notAPicture,
        notWritten
    };
    struct Saved {
        QUrl url;
        QString fileName; // beside the document; empty when the picture was not saved
        Failure failure = Failure::none;
        [[nodiscard]] bool ok() const { return failure == Failure::none; }
    };

    explicit PictureFileSaver(ImageService& images, QObject* parent = nullptr);

    // Writes the n-th picture (from 1) as "<baseName>-<n>.<png|jpg|webp>" into dir, or as
    // "<baseName>-<n>-<copy>.<…>" when a file of that name is there already (never replaced);
    // one result per address, in order. Never fails as a whole: a picture that cannot be had
    // is reported in its result.
    QCoro::Task<QList<Saved>> save(QList<QUrl> urls, QDir dir, QString baseName);

signals:
    void progressed(int done, int total);

private:
    QCoro::Task<ImageService::Fetched> _fetch(QUrl url);

    ImageService& _images;
};

} // namespace kavex::imageio
