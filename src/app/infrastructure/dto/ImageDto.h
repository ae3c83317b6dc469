// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kavex {

// A picture attached to a query; travels as a binary attachment, never as JSON.
struct ImageDto {
    QByteArray image;
    QString fileName;

    bool operator==(const ImageDto&) const = default;
};

size_t qHash(const ImageDto& value, size_t seed = 0);

} // namespace kavex
