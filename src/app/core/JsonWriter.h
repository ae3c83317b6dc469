// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QStringView>

namespace kavex {

// Writes one compact JSON object with its keys in the order they were added.
// QJsonObject sorts its keys, and the backend's stored and sent forms have a fixed order.
class JsonWriter {
public:
    JsonWriter& add(QStringView key, const QJsonValue& value);
    // `json` must already be valid JSON text (a nested ordered object or array).
    JsonWriter& addRaw(QStringView key, const QByteArray& json);

    [[nodiscard]] QByteArray toJson() const;

    // Joins ordered JSON texts into an array.
    [[nodiscard]] static QByteArray array(const QList<QByteArray>& items);
    [[nodiscard]] static QByteArray encode(const QJsonValue& value);

private:
    QByteArray _body;
};

} // namespace kavex
