// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavex {

// Reads typed fields out of one JSON object. A missing or ill-typed required key raises
// TypeError, a number that does not fit raises FormatError; messages name the record and
// the key ("GptModelDto.title: expected text, got null").
class JsonReader {
public:
    JsonReader(const QJsonObject& object, QString recordName);

    // Parses a whole JSON text that must hold an object.
    static QJsonObject parseObject(const QByteArray& text, const QString& what);

    [[nodiscard]] QString requireString(const QString& key) const;
    [[nodiscard]] std::optional<QString> optionalString(const QString& key) const;
    // Any JSON number, truncated towards zero.
    [[nodiscard]] qint64 requireInteger(const QString& key) const;
    [[nodiscard]] double requireNumber(const QString& key) const;
    // Missing or null reads as `fallback`.
    [[nodiscard]] bool optionalBool(const QString& key, bool fallback) const;
    [[nodiscard]] std::optional<QJsonObject> optionalObject(const QString& key) const;

private:
    [[nodiscard]] QJsonValue present(const QString& key) const;
    [[nodiscard]] QString fieldName(const QString& key) const;

    const QJsonObject& _object;
    QString _recordName;
};

} // namespace kavex
