// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kavex {

// A picture the user attached and has not sent yet.
struct ImageModel {
    QByteArray image;
    QString fileName;

    // The bytes are shared between the copies of one state: comparing them by content for
    // every streamed fragment would read the whole picture each time.
    bool operator==(const ImageModel& other) const {
        return fileName == other.fileName &&
               (image.isSharedWith(other.image) || image == other.image);
    }
};

size_t qHash(const ImageModel& value, size_t seed = 0);

} // namespace kavex
