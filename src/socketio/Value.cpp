// SPDX-License-Identifier: MIT
#include "Value.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace sio {

namespace {

// Reads, builds and converts a variant that holds one JSON-like value. The typed readers check the
// stored type and never convert, so the string "5" read as a number gives the fallback. On a
// mismatch the readers that return references hand out these shared empty constants, which lets
// lookups be chained through missing keys. Key lookups go through toObject(), so they find nothing
// in a value that is no object. The JSON conversions and the binary search recurse through arrays
// and objects.
const Value kNull;
const Array kEmptyArray;
const Object kEmptyObject;

} // namespace

bool Value::toBool(bool fallback) const {
    const auto* value = std::get_if<bool>(&_data);
    return value ? *value : fallback;
}

double Value::toDouble(double fallback) const {
    const auto* value = std::get_if<double>(&_data);
    return value ? *value : fallback;
}

qint64 Value::toInteger(qint64 fallback) const {
    const auto* value = std::get_if<double>(&_data);
    // Beyond 2^53 a double no longer names one integer; NaN and infinities name none.
    constexpr double kLimit = 9007199254740992.0;
    // Checked before the cast, because converting an out-of-range double to an integer is
    // undefined. 3.0 gives 3, 2.5 gives the fallback, and 2^53 itself still passes.
    if (!value || !std::isfinite(*value) || std::trunc(*value) != *value ||
        std::fabs(*value) > kLimit) {
        return fallback;
    }
    return qint64(*value);
}

QString Value::toString(const QString& fallback) const {
    const auto* value = std::get_if<QString>(&_data);
    return value ? *value : fallback;
}

QByteArray Value::toBinary() const {
    const auto* value = std::get_if<QByteArray>(&_data);
    return value ? *value : QByteArray();
}

const Array& Value::toArray() const {
    const auto* value = std::get_if<Array>(&_data);
    return value ? *value : kEmptyArray;
}

const Object& Value::toObject() const {
    const auto* value = std::get_if<Object>(&_data);
    return value ? *value : kEmptyObject;
}

Array Value::takeArray() {
    Array items;
    if (auto* value = std::get_if<Array>(&_data)) {
        items = std::move(*value);
    }
    // Runs for every type, so calling this on a string or number discards that value too.
    _data = std::monostate();
    return items;
}

const Value& Value::operator[](const QString& key) const {
    // A linear scan, since members are kept in a list; its cost grows with the object's size.
    for (const auto& [name, member] : toObject()) {
        if (name == key) {
            return member;
        }
    }
    return kNull;
}

bool Value::contains(const QString& key) const {
    for (const auto& member : toObject()) {
        if (member.first == key) {
            return true;
        }
    }
    return false;
}

// Existing keys are not looked for: inserting "a" twice keeps both members, and lookups see the
// first. On a value that is neither null nor an object, nothing changes and the new member is
// dropped.
Value& Value::insert(const QString& key, Value value) {
    if (isNull()) {
        _data = Object();
    }
    if (auto* members = std::get_if<Object>(&_data)) {
        members->emplace_back(key, std::move(value));
    }
    return *this;
}

QJsonValue Value::toJson() const {
    // type() is the variant's index cast to the enum, so both must list their types in the same
    // order.
    switch (type()) {
    case Type::Null:
        return QJsonValue::Null;
    case Type::Bool:
        return toBool();
    case Type::Number:
        return toDouble();
    case Type::String:
        return toString();
    case Type::Binary:
        return QString::fromLatin1(toBinary().toBase64());
    case Type::Array: {
        QJsonArray array;
        for (const auto& item : toArray()) {
            array.append(item.toJson());
        }
        return array;
    }
    case Type::Object: {
        QJsonObject object;
        for (const auto& [key, member] : toObject()) {
            // Keeps the first of repeated keys, as operator[] does; a plain insert would let the
            // last one win.
            if (!object.contains(key)) {
                object.insert(key, member.toJson());
            }
        }
        return object;
    }
    }
    return QJsonValue::Null;
}

// Never yields Binary: a Base64 string written by toJson() comes back as a string. Null and
// Undefined both become a null value.
Value Value::fromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        Array array;
        for (const auto& item : json.toArray()) {
            array.push_back(fromJson(item));
        }
        return array;
    }
    case QJsonValue::Object: {
        Object object;
        const QJsonObject source = json.toObject();
        for (auto it = source.begin(); it != source.end(); ++it) {
            object.emplace_back(it.key(), fromJson(it.value()));
        }
        return object;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

bool Value::hasBinary() const {
    switch (type()) {
    case Type::Binary:
        return true;
    case Type::Array:
        // Stops at the first hit, so only a tree without bytes is walked in full.
        for (const auto& item : toArray()) {
            if (item.hasBinary()) {
                return true;
            }
        }
        return false;
    case Type::Object:
        for (const auto& member : toObject()) {
            if (member.second.hasBinary()) {
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

} // namespace sio
