// SPDX-License-Identifier: MIT
#include "JsonWriter.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace sio {

// Turns a Value tree into JSON text by walking it depth first and adding to a single byte array.
// write() starts with an empty array, while append() adds to whatever the caller already has
// there, and calls itself for the contents of arrays and objects. Numbers and strings, including
// member names, go through helpers of their own, which add to the same array, so no text is built
// per level and joined later.
QByteArray JsonWriter::write(const Value& value) {
    QByteArray out;
    append(out, value);
    return out;
}

void JsonWriter::append(QByteArray& out, const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Binary:
        out += "null";
        break;
    case Value::Type::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case Value::Type::Number:
        _appendNumber(out, value.toDouble());
        break;
    case Value::Type::String:
        _appendString(out, value.toString());
        break;
    case Value::Type::Array: {
        out += '[';
        // The comma goes before each item but the first, so none is left hanging before the
        // closing bracket.
        bool first = true;
        for (const auto& item : value.toArray()) {
            if (!first) {
                out += ',';
            }
            first = false;
            append(out, item);
        }
        out += ']';
        break;
    }
    case Value::Type::Object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.toObject()) {
            if (!first) {
                out += ',';
            }
            first = false;
            _appendString(out, key);
            out += ':';
            append(out, member);
        }
        out += '}';
        break;
    }
    }
}

void JsonWriter::_appendNumber(QByteArray& out, double number) {
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    // Integers a double holds exactly are written without exponent, as JavaScript does.
    if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0) {
        // Negative zero also comes this way and is written as 0. The bound is 2^53, so the cast to
        // qint64 cannot overflow.
        out += QByteArray::number(qint64(number));
        return;
    }
    // The shortest digits that read back the same, laid out as JavaScript's
    // Number.prototype.toString lays them out.
    char buffer[40];
    // The longest result has a sign, 17 digits, a point and an exponent such as e-308, 24
    // characters in all, so the buffer always suffices.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    const std::string_view text(buffer, result.ptr - buffer);
    const auto ePos = text.find('e');
    std::string digits;
    qsizetype start = 0;
    if (text.front() == '-') {
        out += '-';
        start = 1;
    }
    for (auto i = size_t(start); i < ePos; ++i) {
        if (text[i] != '.') {
            digits += text[i];
        }
    }
    const int exponent = std::stoi(std::string(text.substr(ePos + 1)));
    const int k = int(digits.size());
    // With k digits in hand, the value is 0.DIGITS times ten to the n, so n tells where the point
    // falls: 123.45 arrives as 1.2345e+02 and gives the digits 12345, k = 5 and n = 3.
    const int n = exponent + 1;
    // The point falls at or after the last digit, so zeros fill the gap: 1e20 has k = 1 and n = 21
    // and gets twenty of them.
    if (k <= n && n <= 21) {
        out += digits.c_str();
        out += QByteArray(n - k, '0');
    } else if (0 < n && n <= 21) {
        // The point falls among the digits: 12345 with n = 3 becomes 123.45.
        out += QByteArray::fromStdString(digits.substr(0, n));
        out += '.';
        out += QByteArray::fromStdString(digits.substr(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions get zeros after the point: 0.00001 has n = -4, hence four zeros and then
        // the 1.
        out += "0.";
        out += QByteArray(-n, '0');
        out += digits.c_str();
    } else {
        // Everything else takes an exponent, which is n - 1: 1e21 has n = 22 and gives 1e+21, and
        // 1.5e-7 has n = -6 and gives 1.5e-7.
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += QByteArray::fromStdString(digits.substr(1));
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += QByteArray::number(std::abs(n - 1));
    }
}

void JsonWriter::_appendString(QByteArray& out, const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    const auto appendEscape = [&out](char16_t unit) {
        out += "\\u";
        out += kHex[(unit >> 12) & 0xf];
        out += kHex[(unit >> 8) & 0xf];
        out += kHex[(unit >> 4) & 0xf];
        out += kHex[unit & 0xf];
    };
    out += '"';
    const qsizetype size = text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        // The cases use continue and not break, because a break would go on to the encoding below
        // and write the character a second time.
        switch (unit) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (unit < 0x20) {
            appendEscape(unit);
        } else if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            // From here on the UTF-8 bytes are put together by hand: U+00E9 gives c3 a9.
            out += char(0xc0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            // Two units make one character of four bytes: d83d de00 is U+1F600 and gives f0 9f 98
            // 80. The extra step of i skips the second unit, already used.
            const char32_t code = QChar::surrogateToUcs4(unit, units[i + 1]);
            ++i;
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(unit)) {
            // A lone surrogate has no UTF-8 form; the escape keeps it intact.
            appendEscape(unit);
        } else {
            out += char(0xe0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3f));
            out += char(0x80 | (unit & 0x3f));
        }
    }
    out += '"';
}

} // namespace sio
