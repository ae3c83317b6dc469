// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kavex {

// A picture the user attached and has not sent yet.
struct ImageModel {
    QByteArray image;
    QString fileName;

    bool operator==(const ImageModel&) const = default;
};

size_t qHash(const ImageModel& value, size_t seed = 0);

} // namespace kavex
