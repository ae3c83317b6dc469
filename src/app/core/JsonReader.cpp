// SPDX-License-Identifier: MIT
#include "core/JsonReader.h"

#include "core/Errors.h"

#include <QJsonDocument>

#include <cmath>

namespace kavex {

namespace {

// Turns the keys of one JSON object into typed values, throwing as soon as one does not fit. The
// required readers go through present(), which rejects a missing key, while the optional ones look
// the key up themselves and treat missing and null alike. Both then check the JSON type, so
// nothing is converted from one type to another: the text "5" is not accepted as a number. Error
// messages take the key's path from fieldName() and the type that was found from here.
QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

// Only a reference to the object is kept, so the object must outlive the reader; a temporary
// passed here would be gone after the full expression.
JsonReader::JsonReader(const QJsonObject& object, QString recordName)
    : _object(object)
    , _recordName(std::move(recordName)) {}

QJsonObject JsonReader::parseObject(const QByteArray& text, const QString& what) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        throw FormatError(QStringLiteral("%1: malformed JSON at offset %2: %3")
                              .arg(what)
                              .arg(error.offset)
                              .arg(error.errorString()));
    }
    // Well-formed JSON may still hold an array, as in [1]; that is a TypeError, while broken
    // syntax is a FormatError.
    if (!doc.isObject()) {
        throw TypeError(QStringLiteral("%1: expected a JSON object").arg(what));
    }
    return doc.object();
}

QString JsonReader::fieldName(const QString& key) const {
    return _recordName + QLatin1Char('.') + key;
}

QJsonValue JsonReader::present(const QString& key) const {
    const QJsonValue value = _object.value(key);
    // Null is not undefined: it passes here and fails the caller's type check, which then reports
    // "got null".
    if (value.isUndefined()) {
        throw TypeError(QStringLiteral("%1: required key is missing").arg(fieldName(key)));
    }
    return value;
}

QString JsonReader::requireString(const QString& key) const {
    const QJsonValue value = present(key);
    if (!value.isString()) {
        throw TypeError(
            QStringLiteral("%1: expected text, got %2").arg(fieldName(key), typeName(value)));
    }
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const QString& key) const {
    const QJsonValue value = _object.value(key);
    // Empty text is neither of these, so it comes back as a present, empty string.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw TypeError(
            QStringLiteral("%1: expected text, got %2").arg(fieldName(key), typeName(value)));
    }
    return value.toString();
}

double JsonReader::requireNumber(const QString& key) const {
    const QJsonValue value = present(key);
    if (!value.isDouble()) {
        throw TypeError(
            QStringLiteral("%1: expected a number, got %2").arg(fieldName(key), typeName(value)));
    }
    return value.toDouble();
}

qint64 JsonReader::requireInteger(const QString& key) const {
    const QJsonValue value = present(key);
    if (!value.isDouble()) {
        throw TypeError(
            QStringLiteral("%1: expected a number, got %2").arg(fieldName(key), typeName(value)));
    }
    // Qt keeps integral JSON numbers that fit in 64 bits exactly; anything else is a
    // double to truncate, and must still fit.
    const QVariant exact = value.toVariant();
    // Going through double would lose digits above 2^53: 9007199254740993 would come back as
    // 9007199254740992.
    if (exact.typeId() == QMetaType::LongLong) {
        return exact.toLongLong();
    }
    const double truncated = std::trunc(value.toDouble());
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // The bounds are uneven because -2^63 fits in qint64 and 2^63 does not. The check must come
    // before the cast, which is undefined for a value out of range. In range, 2.9 gives 2 and -2.9
    // gives -2.
    if (!std::isfinite(truncated) || truncated >= kLimit || truncated < -kLimit) {
        throw FormatError(QStringLiteral("%1: number out of range").arg(fieldName(key)));
    }
    return static_cast<qint64>(truncated);
}

bool JsonReader::optionalBool(const QString& key, bool fallback) const {
    const QJsonValue value = _object.value(key);
    // The fallback covers absence only; a present 0 or "true" still throws.
    if (value.isUndefined() || value.isNull()) {
        return fallback;
    }
    if (!value.isBool()) {
        throw TypeError(
            QStringLiteral("%1: expected a boolean, got %2").arg(fieldName(key), typeName(value)));
    }
    return value.toBool();
}

std::optional<QJsonObject> JsonReader::optionalObject(const QString& key) const {
    const QJsonValue value = _object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isObject()) {
        throw TypeError(
            QStringLiteral("%1: expected an object, got %2").arg(fieldName(key), typeName(value)));
    }
    return value.toObject();
}

} // namespace kavex
