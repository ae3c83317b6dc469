// SPDX-License-Identifier: MIT
#pragma once

#include "Decoded.h"

#include <QByteArray>
#include <QByteArrayView>

namespace sio {

// One Engine.IO (revision 4) packet as it travels in one WebSocket frame: a text frame is
// the type digit followed by the data; a binary frame is a message whose data is the bytes.
struct EnginePacket {
    enum class Type { Open = 0, Close, Ping, Pong, Message, Upgrade, Noop };

    Type type = Type::Noop;
    QByteArray data;
    bool binary = false;

    [[nodiscard]] static EnginePacket text(Type type, QByteArray data = {});
    [[nodiscard]] static EnginePacket binaryMessage(QByteArray bytes);

    // The text frame for a text packet (binary packets are sent as their data alone).
    // The digit a text frame starts with.
    [[nodiscard]] char typeDigit() const { return char('0' + int(type)); }
    [[nodiscard]] QByteArray encodeText() const;

    // Frames longer than maxPayload bytes are refused before they are looked at.
    [[nodiscard]] static Decoded<EnginePacket> decodeText(QByteArrayView frame,
                                                          qsizetype maxPayload);
    [[nodiscard]] static Decoded<EnginePacket> decodeBinary(const QByteArray& frame,
                                                            qsizetype maxPayload);

    friend bool operator==(const EnginePacket&, const EnginePacket&) = default;
};

} // namespace sio
