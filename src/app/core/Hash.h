// SPDX-License-Identifier: MIT
#pragma once

#include <QHashFunctions>
#include <QList>
#include <QStringView>

#include <optional>

namespace kavex::hashing {

inline size_t mix(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class T>
size_t of(const T& value) {
    using ::qHash; // our records' overloads would otherwise hide Qt's for built-in types
    return qHash(value);
}

template <class T>
size_t of(const std::optional<T>& value) {
    return value ? mix(1, of(*value)) : 0;
}

template <class T>
size_t of(const QList<T>& values) {
    size_t seed = values.size();
    for (const T& v : values) {
        seed = mix(seed, of(v));
    }
    return seed;
}

// Hash of a record: its type name, then every field in declaration order.
template <class... Fields>
size_t record(QStringView typeName, size_t seed, const Fields&... fields) {
    seed = mix(seed, qHash(typeName));
    ((seed = mix(seed, of(fields))), ...);
    return seed;
}

} // namespace kavex::hashing
