// SPDX-License-Identifier: MIT
#pragma once

#include "Decoded.h"
#include "Packet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace sio {

struct DecoderLimits {
    // Largest text or binary frame accepted, in bytes.
    qsizetype maxPayload = 1000000;
    // A binary packet announcing more attachments than this is refused.
    int maxAttachments = 10;
    // Most elements in the array of an event or ack (event name included).
    int maxArguments = 100;
};

// Turns the frames of one connection back into packets: a text frame is a packet, unless
// it announces attachments, which then arrive as the following binary frames. After an
// error the decoder is empty again; its owner is expected to close the connection.
class PacketDecoder {
public:
    enum class Status { Incomplete, Complete, Error };
    struct Result {
        Status status = Status::Incomplete;
        Packet packet;
        QString error;
    };

    explicit PacketDecoder(DecoderLimits limits = {})
        : _limits(limits) {}

    Result addText(QByteArrayView frame);
    Result addBinary(const QByteArray& frame);
    // True while a binary packet waits for its attachments.
    [[nodiscard]] bool isReassembling() const { return _expected > 0; }
    void reset();

    // The packet of one text frame, placeholders left in place; attachments receives
    // the number of binary frames that follow it.
    [[nodiscard]] static Decoded<Packet> decodeText(QByteArrayView frame,
                                                    const DecoderLimits& limits, int& attachments);
    // Swaps every placeholder for its attachment.
    [[nodiscard]] static Decoded<Value> reconstruct(const Value& value,
                                                    const QList<QByteArray>& attachments);

private:
    Result _fail(const QString& error);

    DecoderLimits _limits;
    Packet _pending;
    QList<QByteArray> _attachments;
    int _expected = 0;
};

} // namespace sio
