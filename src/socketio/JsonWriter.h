// SPDX-License-Identifier: MIT
#pragma once

#include "Value.h"

#include <QByteArray>

namespace sio {

// Compact JSON text as JavaScript's JSON.stringify writes it, with object members in their
// stored order. Binary values must have been swapped for placeholders first; any left are
// written as null. Non-finite numbers are written as null too.
class JsonWriter {
public:
    [[nodiscard]] static QByteArray write(const Value& value);
    static void append(QByteArray& out, const Value& value);

private:
    static void _appendString(QByteArray& out, const QString& text);
    static void _appendNumber(QByteArray& out, double number);
};

} // namespace sio
