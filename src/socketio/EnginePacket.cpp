// SPDX-License-Identifier: MIT
#include "EnginePacket.h"

namespace sio {

// Builds packets and maps them to and from frame contents. Text frames carry their type as a
// leading digit, while binary frames have no type byte and are taken as messages.
EnginePacket EnginePacket::text(Type type, QByteArray data) {
    return {type, std::move(data), false};
}

EnginePacket EnginePacket::binaryMessage(QByteArray bytes) {
    return {Type::Message, std::move(bytes), true};
}

// Ping with data "probe" becomes "2probe".
QByteArray EnginePacket::encodeText() const {
    QByteArray frame;
    frame.reserve(data.size() + 1);
    frame += typeDigit();
    frame += data;
    return frame;
}

Decoded<EnginePacket> EnginePacket::decodeText(QByteArrayView frame, qsizetype maxPayload) {
    using Result = Decoded<EnginePacket>;
    // The type digit counts towards the limit; a frame of exactly maxPayload bytes passes.
    if (frame.size() > maxPayload) {
        return Result::failure(
            QStringLiteral("packet of %1 bytes exceeds the maximum payload").arg(frame.size()));
    }
    if (frame.isEmpty()) {
        return Result::failure(QStringLiteral("empty packet"));
    }
    // The range check keeps the cast within Type: "4abc" gives Message with "abc", and a lone "2"
    // gives Ping with empty data.
    const char digit = frame[0];
    if (digit < '0' || digit > '6') {
        return Result::failure(QStringLiteral("unknown packet type"));
    }
    return Result::success(text(Type(digit - '0'), frame.sliced(1).toByteArray()));
}

// An empty binary frame is valid, as no digit is needed.
Decoded<EnginePacket> EnginePacket::decodeBinary(const QByteArray& frame, qsizetype maxPayload) {
    using Result = Decoded<EnginePacket>;
    if (frame.size() > maxPayload) {
        return Result::failure(
            QStringLiteral("packet of %1 bytes exceeds the maximum payload").arg(frame.size()));
    }
    return Result::success(binaryMessage(frame));
}

} // namespace sio
