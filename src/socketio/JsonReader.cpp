// SPDX-License-Identifier: MIT
#include "JsonReader.h"

#include <QHash>

#include <charconv>
#include <cstring>

namespace sio {

namespace {

// Parses JSON text by recursive descent over one view and one position that the parsing functions
// share. read() drives a reader made for a single text: _parseValue picks a function from the next
// character, and objects and arrays call back into it one level deeper. Each value function starts
// with _pos on the first character of its value and, on success, leaves it just past the last. A
// failure returns false up the whole chain, while its reason waits in _error for read() to hand
// out.
constexpr std::size_t kSmallReserve = 4;

} // namespace

Decoded<Value> JsonReader::read(QByteArrayView text) {
    JsonReader reader(text);
    Value value;
    reader._skipSpace();
    if (!reader._parseValue(value, 0)) {
        // The half-built value is dropped here, so a caller gets either a whole document or an
        // error, never a part.
        return Decoded<Value>::failure(reader._error);
    }
    reader._skipSpace();
    // _parseValue stops at the end of one value, so leftovers show only here: in "1 2" the reader
    // stops on the 2 and the text is refused.
    if (reader._pos != text.size()) {
        return Decoded<Value>::failure(QStringLiteral("trailing characters after JSON value"));
    }
    return Decoded<Value>::success(std::move(value));
}

// Returns false so that callers can fail and report in one statement. The first reason wins, and
// the offset is wherever _pos stands at that moment, counted in bytes and not in characters.
bool JsonReader::_fail(const char* reason) {
    if (_error.isEmpty()) {
        _error = QStringLiteral("%1 at offset %2").arg(QLatin1String(reason)).arg(_pos);
    }
    return false;
}

void JsonReader::_skipSpace() {
    while (_pos < _text.size()) {
        const char c = _text[_pos];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return;
        }
        ++_pos;
    }
}

bool JsonReader::_parseValue(Value& out, int depth) {
    // The outermost value has depth 0, so 129 nested arrays still pass (the innermost has depth
    // 128) and anything inside that last one is refused.
    if (depth > kMaxDepth) {
        return _fail("JSON nested too deeply");
    }
    if (_pos >= _text.size()) {
        return _fail("unexpected end of JSON");
    }
    switch (_text[_pos]) {
    case '{':
        return _parseObject(out, depth);
    case '[':
        return _parseArray(out, depth);
    case '"': {
        QString text;
        if (!_parseString(text)) {
            return false;
        }
        out = Value(text);
        return true;
    }
    case 't':
        return _parseLiteral("true", true, out);
    case 'f':
        return _parseLiteral("false", false, out);
    case 'n':
        return _parseLiteral("null", nullptr, out);
    default:
        // Every other character lands here, so a stray letter or a ']' after a comma, as in
        // "[1,]", is reported by _parseNumber as an invalid value.
        return _parseNumber(out);
    }
}

bool JsonReader::_parseLiteral(const char* word, Value value, Value& out) {
    const auto length = qsizetype(std::strlen(word));
    // The length is compared first, so that memcmp cannot read past the end of a text cut short,
    // such as "tru".
    if (_text.size() - _pos < length || std::memcmp(_text.data() + _pos, word, length) != 0) {
        return _fail("invalid literal");
    }
    _pos += length;
    out = std::move(value);
    return true;
}

bool JsonReader::_parseObject(Value& out, int depth) {
    ++_pos; // '{'
    Object members;
    // Only large objects pay for an index; small ones are searched in place.
    QHash<QString, qsizetype> index;
    // At 16 members the index is filled from all of them in one go, and from then on it grows with
    // each new key. Its being empty is thus the sign that the object is still small.
    constexpr qsizetype kIndexFrom = 16;
    _skipSpace();
    if (_pos < _text.size() && _text[_pos] == '}') {
        ++_pos;
        out = Value(std::move(members));
        return true;
    }
    // Packets carry small objects: one allocation instead of growing one member at a time.
    members.reserve(kSmallReserve);
    while (true) {
        _skipSpace();
        // This also refuses a comma before the closing brace, because after a comma the loop comes
        // back here and needs another name.
        if (_pos >= _text.size() || _text[_pos] != '"') {
            return _fail("expected a member name");
        }
        QString key;
        if (!_parseString(key)) {
            return false;
        }
        _skipSpace();
        if (_pos >= _text.size() || _text[_pos] != ':') {
            return _fail("expected ':'");
        }
        ++_pos;
        _skipSpace();
        Value member;
        if (!_parseValue(member, depth + 1)) {
            return false;
        }
        qsizetype existing = -1;
        if (qsizetype(members.size()) < kIndexFrom) {
            for (qsizetype i = 0; i < qsizetype(members.size()); ++i) {
                if (members[i].first == key) {
                    existing = i;
                    break;
                }
            }
        } else {
            if (index.isEmpty()) {
                for (qsizetype i = 0; i < qsizetype(members.size()); ++i) {
                    index.insert(members[i].first, i);
                }
            }
            existing = index.value(key, -1);
        }
        // A repeated key overwrites in place: {"a":1,"b":2,"a":3} gives a = 3 and then b = 2. No
        // position changes, so the index stays right.
        if (existing >= 0) {
            members[existing].second = std::move(member);
        } else {
            if (!index.isEmpty()) {
                // This must come before the emplace_back below, which moves the key away and
                // changes the size that serves as the new member's position.
                index.insert(key, qsizetype(members.size()));
            }
            members.emplace_back(std::move(key), std::move(member));
        }
        _skipSpace();
        if (_pos < _text.size() && _text[_pos] == ',') {
            ++_pos;
            continue;
        }
        if (_pos < _text.size() && _text[_pos] == '}') {
            ++_pos;
            out = Value(std::move(members));
            return true;
        }
        return _fail("expected ',' or '}'");
    }
}

bool JsonReader::_parseArray(Value& out, int depth) {
    ++_pos; // '['
    Array items;
    _skipSpace();
    if (_pos < _text.size() && _text[_pos] == ']') {
        ++_pos;
        out = Value(std::move(items));
        return true;
    }
    items.reserve(kSmallReserve);
    while (true) {
        _skipSpace();
        Value item;
        if (!_parseValue(item, depth + 1)) {
            return false;
        }
        items.push_back(std::move(item));
        _skipSpace();
        if (_pos < _text.size() && _text[_pos] == ',') {
            ++_pos;
            continue;
        }
        if (_pos < _text.size() && _text[_pos] == ']') {
            ++_pos;
            out = Value(std::move(items));
            return true;
        }
        return _fail("expected ',' or ']'");
    }
}

bool JsonReader::_parseHex4(char16_t& out) {
    if (_text.size() - _pos < 4) {
        return _fail("truncated \\u escape");
    }
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = _text[_pos + i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return _fail("invalid \\u escape");
        }
        unit = char16_t(unit * 16 + digit);
    }
    _pos += 4;
    out = unit;
    return true;
}

bool JsonReader::_parseString(QString& out) {
    ++_pos; // '"'
    // Plain bytes are not copied one by one: runStart marks the first byte not yet in out, and
    // flushRun converts everything from there to _pos at once. Runs end only at a quote or a
    // backslash, which never occur inside a multi-byte UTF-8 character, so no character is cut in
    // two.
    qsizetype runStart = _pos;
    const auto flushRun = [&] {
        // QString::fromUtf8 drops a byte-order mark that opens its input; in a string it is
        // text, so a run's leading marks are kept by hand.
        static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
        while (_pos - runStart >= 3 &&
               std::memcmp(_text.data() + runStart, kByteOrderMark, 3) == 0) {
            out += QChar(0xFEFF);
            runStart += 3;
        }
        if (_pos > runStart) {
            out += QString::fromUtf8(_text.data() + runStart, _pos - runStart);
        }
    };
    while (_pos < _text.size()) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
        // control character test below would refuse all non-ASCII text.
        const auto c = static_cast<unsigned char>(_text[_pos]);
        if (c == '"') {
            flushRun();
            ++_pos;
            return true;
        }
        if (c < 0x20) {
            return _fail("control character in string");
        }
        if (c != '\\') {
            ++_pos;
            continue;
        }
        flushRun();
        ++_pos;
        // A backslash as the very last byte leaves the loop and ends as an unterminated string.
        if (_pos >= _text.size()) {
            break;
        }
        const char escape = _text[_pos++];
        switch (escape) {
        case '"':
            out += u'"';
            break;
        case '\\':
            out += u'\\';
            break;
        case '/':
            out += u'/';
            break;
        case 'b':
            out += u'\b';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case 'u': {
            char16_t unit;
            if (!_parseHex4(unit)) {
                return false;
            }
            out += QChar(unit);
            break;
        }
        default:
            return _fail("invalid escape");
        }
        // The next run starts after the escape, whose own bytes must not be copied as text.
        runStart = _pos;
    }
    return _fail("unterminated string");
}

// Checks the JSON grammar by hand first, since from_chars alone would also take forms that JSON
// forbids, such as "inf" or "01". The conversion then runs over exactly the bytes that were
// checked.
bool JsonReader::_parseNumber(Value& out) {
    const qsizetype start = _pos;
    const auto digitAt = [this](qsizetype at) {
        return at < _text.size() && _text[at] >= '0' && _text[at] <= '9';
    };
    if (_pos < _text.size() && _text[_pos] == '-') {
        ++_pos;
    }
    if (!digitAt(_pos)) {
        return _fail("invalid value");
    }
    // A leading zero stands alone: for "01" the number ends after the 0, and the caller then fails
    // on the 1.
    if (_text[_pos] == '0') {
        ++_pos;
    } else {
        while (digitAt(_pos)) {
            ++_pos;
        }
    }
    if (_pos < _text.size() && _text[_pos] == '.') {
        ++_pos;
        if (!digitAt(_pos)) {
            return _fail("invalid number");
        }
        while (digitAt(_pos)) {
            ++_pos;
        }
    }
    if (_pos < _text.size() && (_text[_pos] == 'e' || _text[_pos] == 'E')) {
        ++_pos;
        if (_pos < _text.size() && (_text[_pos] == '+' || _text[_pos] == '-')) {
            ++_pos;
        }
        if (!digitAt(_pos)) {
            return _fail("invalid number");
        }
        while (digitAt(_pos)) {
            ++_pos;
        }
    }
    double number = 0;
    const char* first = _text.data() + start;
    const char* last = _text.data() + _pos;
    const auto result = std::from_chars(first, last, number);
    // A well-formed number can still be too large for a double, as 1e999 is; it is an error and
    // does not become infinity.
    if (result.ec != std::errc() || result.ptr != last) {
        return _fail("number out of range");
    }
    out = Value(number);
    return true;
}

} // namespace sio
