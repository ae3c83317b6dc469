// SPDX-License-Identifier: MIT
#include "FrameReader.h"

#include <QIODevice>

#include <cstring>

namespace sio {

namespace {

using Code = QWebSocketProtocol::CloseCode;

// Parses masked WebSocket frames out of a growing byte buffer into whole messages and control
// frames. append and readFrom add bytes at the end of _buffer; next takes frames from _taken
// onward, unmasks them in place and returns one item per call. A message in a single frame comes
// back as a view into _buffer, a fragmented one as a view into _message, which is why later calls
// may overwrite either. After a Close or an Error, _stopped makes next return Kind::None for good.
constexpr uchar kFinal = 0x80;
constexpr uchar kReserved = 0x70;
constexpr uchar kOpcodeBits = 0x0F;
constexpr uchar kMasked = 0x80;
constexpr uchar kLengthBits = 0x7F;
constexpr uchar kTwoByteLength = 126;
constexpr uchar kEightByteLength = 127;
constexpr quint64 kMaxControlPayload = 125;
constexpr qsizetype kMaskSize = 4;
// Below this much consumed, moving the rest to the front costs more than it frees.
constexpr qsizetype kCompactAt = 64 * 1024;

enum Opcode : uchar {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

bool isControl(uchar opcode) {
    return (opcode & 0x8) != 0;
}

// Refuses 0x3 to 0x7 and 0xB to 0xF.
bool isKnown(uchar opcode) {
    return opcode <= Binary || (opcode >= Close && opcode <= Pong);
}

// The codes a peer may close with: the registered ones, and those of libraries and
// applications.
bool isValidCloseCode(quint16 code) {
    return (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006) ||
           (code >= 3000 && code <= 4999);
}

// XOR with the four-byte key, eight bytes at a time. For 13 bytes, one word covers 0 to 7 and the
// byte loop 8 to 12; i is then a multiple of 8, so i % 4 stays in step with the key.
void unmask(char* data, qsizetype size, const uchar* key) {
    // The key repeated in memory order, so that the machine's byte order does not matter.
    const char pattern[8] = {char(key[0]), char(key[1]), char(key[2]), char(key[3]),
                             char(key[0]), char(key[1]), char(key[2]), char(key[3])};
    quint64 word = 0;
    std::memcpy(&word, pattern, 8);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 chunk = 0;
        std::memcpy(&chunk, data + i, 8);
        chunk ^= word;
        std::memcpy(data + i, &chunk, 8);
    }
    for (; i < size; ++i) {
        data[i] = char(data[i] ^ pattern[i % 4]);
    }
}

bool isContinuation(uchar byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

FrameReader::FrameReader(quint64 maxMessage)
    : _maxMessage(maxMessage) {}

void FrameReader::append(QByteArrayView bytes) {
    _compact();
    _buffer.append(bytes);
}

void FrameReader::readFrom(QIODevice& device) {
    _compact();
    const qint64 available = device.bytesAvailable();
    if (available <= 0) {
        return;
    }
    const qsizetype start = _buffer.size();
    // Grown first so that the device writes straight into the buffer, then cut to what was read; a
    // failed read (-1) adds nothing.
    _buffer.resize(start + qsizetype(available));
    const qint64 read = device.read(_buffer.data() + start, available);
    _buffer.resize(start + qsizetype(qMax<qint64>(read, 0)));
}

// Runs only before bytes are added, as moving them would break the view next handed out. With less
// than 64 KiB taken and a rest remaining, nothing moves and _taken stays.
void FrameReader::_compact() {
    if (_taken == 0) {
        return;
    }
    if (_taken == _buffer.size()) {
        // Keeps the allocation for the next read.
        _buffer.resize(0);
        _taken = 0;
    } else if (_taken >= kCompactAt) {
        _buffer.remove(0, _taken);
        _taken = 0;
    }
}

FrameReader::Item FrameReader::next() {
    for (;;) {
        if (_stopped) {
            return {};
        }
        const qsizetype available = _buffer.size() - _taken;
        if (available < 2) {
            return {};
        }
        const auto* head = reinterpret_cast<const uchar*>(_buffer.constData() + _taken);
        const bool final = (head[0] & kFinal) != 0;
        const uchar opcode = head[0] & kOpcodeBits;
        if ((head[0] & kReserved) != 0) {
            return _fail(Code::CloseCodeProtocolError, QStringLiteral("reserved bits are set"));
        }
        if (!isKnown(opcode)) {
            return _fail(Code::CloseCodeProtocolError, QStringLiteral("unknown opcode"));
        }
        if ((head[1] & kMasked) == 0) {
            return _fail(Code::CloseCodeProtocolError,
                         QStringLiteral("a client's frame must be masked"));
        }
        qsizetype headerSize = 2;
        quint64 length = head[1] & kLengthBits;
        if (length == kTwoByteLength) {
            headerSize += 2;
            if (available < headerSize) {
                return {};
            }
            // High byte first: 0x01 0x2C is 300.
            length = quint64(head[2]) << 8 | head[3];
        } else if (length == kEightByteLength) {
            headerSize += 8;
            if (available < headerSize) {
                return {};
            }
            length = 0;
            for (int i = 0; i < 8; ++i) {
                length = length << 8 | head[2 + i];
            }
            // Keeps the length non-negative once it is cast to qsizetype.
            if ((length >> 63) != 0) {
                return _fail(Code::CloseCodeProtocolError,
                             QStringLiteral("frame length out of range"));
            }
        }
        // Control frames may come between the fragments of a message, so this branch leaves
        // _inMessage and _message alone.
        if (isControl(opcode)) {
            if (!final) {
                return _fail(Code::CloseCodeProtocolError,
                             QStringLiteral("a control frame cannot be fragmented"));
            }
            if (length > kMaxControlPayload) {
                return _fail(Code::CloseCodeProtocolError,
                             QStringLiteral("control frame too long"));
            }
        } else {
            if (opcode == Continuation && !_inMessage) {
                return _fail(Code::CloseCodeProtocolError,
                             QStringLiteral("continuation frame without a message"));
            }
            if (opcode != Continuation && _inMessage) {
                return _fail(Code::CloseCodeProtocolError,
                             QStringLiteral("new message before the last one ended"));
            }
            const quint64 sofar = _inMessage ? quint64(_message.size()) : 0;
            // With a maximum of 1000 and 700 bytes held, a fragment of 300 passes and one of 301
            // is refused.
            if (length > _maxMessage || sofar + length > _maxMessage) {
                return _fail(Code::CloseCodeTooMuchData,
                             QStringLiteral("message exceeds the maximum size"));
            }
        }
        const qsizetype frameSize = headerSize + kMaskSize + qsizetype(length);
        // Nothing has been changed so far, so the next call can read the same header again.
        // Unmasking must wait for the whole frame, since a second XOR would undo the first.
        if (available < frameSize) {
            return {};
        }
        const uchar* key = head + headerSize;
        char* payload = _buffer.data() + _taken + headerSize + kMaskSize;
        unmask(payload, qsizetype(length), key);
        _taken += frameSize;
        const QByteArrayView data(payload, qsizetype(length));

        if (isControl(opcode)) {
            if (opcode == Close) {
                return _close(data);
            }
            return {opcode == Ping ? Kind::Ping : Kind::Pong, data, {}, {}};
        }
        QByteArrayView message = data;
        // A continuation carries no type of its own and keeps that of the first fragment.
        if (opcode != Continuation) {
            _messageBinary = opcode == Binary;
        }
        // Only fragmented messages are copied: "Hel" without the final bit sets _inMessage, then
        // "lo" with it completes "Hello" in _message.
        if (!final || _inMessage) {
            if (!_inMessage) {
                _message.clear();
            }
            _message.append(data);
            _inMessage = !final;
            if (_inMessage) {
                continue;
            }
            message = _message;
        }
        // Checked on the whole message, because a character may be split between two fragments.
        if (!_messageBinary && !isValidUtf8(message)) {
            return _fail(Code::CloseCodeWrongDatatype, QStringLiteral("text message is not UTF-8"));
        }
        return {_messageBinary ? Kind::Binary : Kind::Text, message, {}, {}};
    }
}

// An empty payload means code 1000, one byte is an error, and from two on the first two are the
// code, high byte first: 0x03 0xE8 is 1000.
FrameReader::Item FrameReader::_close(QByteArrayView payload) {
    if (payload.size() == 1) {
        return _fail(Code::CloseCodeProtocolError, QStringLiteral("close frame cut short"));
    }
    Item item{Kind::Close, payload, Code::CloseCodeNormal, {}};
    if (payload.size() >= 2) {
        const quint16 code = quint16(uchar(payload[0]) << 8 | uchar(payload[1]));
        if (!isValidCloseCode(code)) {
            return _fail(Code::CloseCodeProtocolError, QStringLiteral("invalid close code"));
        }
        const QByteArrayView reason = payload.sliced(2);
        if (!isValidUtf8(reason)) {
            return _fail(Code::CloseCodeWrongDatatype, QStringLiteral("close reason is not UTF-8"));
        }
        item.code = code;
        item.reason = QString::fromUtf8(reason);
    }
    _stopped = true;
    return item;
}

FrameReader::Item FrameReader::_fail(Code code, const QString& reason) {
    _stopped = true;
    _message.clear();
    _inMessage = false;
    return {Kind::Error, {}, quint16(code), reason};
}

bool FrameReader::isValidUtf8(QByteArrayView text) {
    const auto* bytes = reinterpret_cast<const uchar*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Most of what is sent is ASCII: eight bytes at a time.
        while (i + 8 <= size) {
            quint64 word = 0;
            std::memcpy(&word, bytes + i, 8);
            // A set top bit in one of the eight bytes means non-ASCII; the code below then goes on
            // byte by byte to that character.
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i >= size) {
            break;
        }
        const uchar lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        qsizetype length = 0;
        // The lowest and highest second byte allowed, which rules out overlong forms,
        // surrogates and code points past U+10FFFF.
        uchar low = 0x80;
        uchar high = 0xBF;
        // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte leads start at 0xC2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            // 0xED 0xA0 0x80 would be the surrogate U+D800; the limit 0x9F rejects it.
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length test comes first, so a character cut off at the end is rejected before bytes
        // past it are read.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high) {
            return false;
        }
        for (qsizetype k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k])) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace sio
