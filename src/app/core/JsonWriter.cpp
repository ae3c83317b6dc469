// SPDX-License-Identifier: MIT
#include "core/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kavex {

QByteArray JsonWriter::encode(const QJsonValue& value) {
    // QJsonDocument writes only arrays and objects; wrap the value and unwrap the text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

JsonWriter& JsonWriter::add(QStringView key, const QJsonValue& value) {
    return addRaw(key, encode(value));
}

JsonWriter& JsonWriter::addRaw(QStringView key, const QByteArray& json) {
    if (!_body.isEmpty()) {
        _body += ',';
    }
    _body += encode(key.toString());
    _body += ':';
    _body += json;
    return *this;
}

QByteArray JsonWriter::toJson() const {
    return '{' + _body + '}';
}

QByteArray JsonWriter::array(const QList<QByteArray>& items) {
    return '[' + items.join(',') + ']';
}

} // namespace kavex
