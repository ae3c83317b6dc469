// SPDX-License-Identifier: MIT
#pragma once

#include "Packet.h"

#include <QByteArray>
#include <QList>

namespace sio {

// The frames of one encoded packet: the text frame, then one binary frame per attachment.
struct EncodedPacket {
    QByteArray text;
    QList<QByteArray> attachments;
};

// Writes a packet in the Socket.IO text form. An event or ack that holds bytes becomes a
// binary event or binary ack: each byte array, in depth-first order, is replaced by the
// placeholder {"_placeholder":true,"num":N} and sent as attachment N.
class PacketEncoder {
public:
    [[nodiscard]] static EncodedPacket encode(const Packet& packet);

private:
    static Value _deconstruct(const Value& value, QList<QByteArray>& attachments);
};

} // namespace sio
