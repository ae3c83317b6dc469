// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace sio {

class Value;

using Array = std::vector<Value>;
// Keys keep their insertion order: some peers read a stated key order off the wire.
using Object = std::vector<std::pair<QString, Value>>;
// The arguments of one event, in order.
using Args = std::vector<Value>;

// A JSON value that may also hold raw bytes anywhere inside. Bytes travel as binary
// attachments; the JSON text carries a placeholder object in their place.
class Value {
public:
    enum class Type { Null, Bool, Number, String, Binary, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool value)
        : _data(value) {}
    Value(int value)
        : _data(double(value)) {}
    Value(qint64 value)
        : _data(double(value)) {}
    Value(double value)
        : _data(value) {}
    Value(const char* utf8)
        : _data(QString::fromUtf8(utf8)) {}
    Value(const QString& value)
        : _data(value) {}
    Value(const QByteArray& bytes)
        : _data(bytes) {}
    Value(Array values)
        : _data(std::move(values)) {}
    Value(Object members)
        : _data(std::move(members)) {}

    [[nodiscard]] Type type() const { return Type(_data.index()); }
    [[nodiscard]] bool isNull() const { return type() == Type::Null; }
    [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
    [[nodiscard]] bool isNumber() const { return type() == Type::Number; }
    [[nodiscard]] bool isString() const { return type() == Type::String; }
    [[nodiscard]] bool isBinary() const { return type() == Type::Binary; }
    [[nodiscard]] bool isArray() const { return type() == Type::Array; }
    [[nodiscard]] bool isObject() const { return type() == Type::Object; }

    // Each accessor answers the fallback when the value has another type.
    [[nodiscard]] bool toBool(bool fallback = false) const;
    [[nodiscard]] double toDouble(double fallback = 0) const;
    [[nodiscard]] qint64 toInteger(qint64 fallback = 0) const;
    [[nodiscard]] QString toString(const QString& fallback = {}) const;
    [[nodiscard]] QByteArray toBinary() const;
    [[nodiscard]] const Array& toArray() const;
    [[nodiscard]] const Object& toObject() const;
    // The array moved out (empty when this is no array); the value is left null.
    [[nodiscard]] Array takeArray();

    // The member named key of an object (the first one if repeated), or null.
    [[nodiscard]] const Value& operator[](const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const;
    // Appends a member to an object (turning a null value into an empty object first).
    Value& insert(const QString& key, Value value);

    // Binary becomes a Base64 string: QJsonValue has no bytes.
    [[nodiscard]] QJsonValue toJson() const;
    [[nodiscard]] static Value fromJson(const QJsonValue& json);

    // True when a Binary value sits anywhere inside.
    [[nodiscard]] bool hasBinary() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, double, QString, QByteArray, Array, Object> _data;
};

} // namespace sio
