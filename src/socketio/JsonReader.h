// SPDX-License-Identifier: MIT
#pragma once

#include "Decoded.h"
#include "Value.h"

#include <QByteArrayView>

namespace sio {

// Strict JSON (RFC 8259) into a Value, keeping the order of object members. A repeated key
// keeps its first position and its last value, as JavaScript's JSON.parse does. Nesting is
// bounded so that hostile input cannot exhaust the stack.
class JsonReader {
public:
    static constexpr int kMaxDepth = 128;

    [[nodiscard]] static Decoded<Value> read(QByteArrayView text);

private:
    explicit JsonReader(QByteArrayView text)
        : _text(text) {}

    bool _parseValue(Value& out, int depth);
    bool _parseObject(Value& out, int depth);
    bool _parseArray(Value& out, int depth);
    bool _parseString(QString& out);
    bool _parseNumber(Value& out);
    bool _parseLiteral(const char* word, Value value, Value& out);
    bool _parseHex4(char16_t& out);
    void _skipSpace();
    bool _fail(const char* reason);

    QByteArrayView _text;
    qsizetype _pos = 0;
    QString _error;
};

} // namespace sio
