// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariantMap>

namespace kavex {

// One analytics event.
struct UserEvent {
    QString name;
    QVariantMap parameters;

    bool operator==(const UserEvent&) const = default;
};

size_t qHash(const UserEvent& value, size_t seed = 0);

} // namespace kavex
