// SPDX-License-Identifier: MIT
#include "PacketEncoder.h"

#include "JsonWriter.h"

namespace sio {

// Turns one packet into its text frame plus the list of binary frames that follow it. The data
// decides the type: encode() lets _deconstruct() pull the byte arrays of an event or ack into the
// attachments, and one without bytes goes out as the plain type even if the caller asked for the
// binary one. The text is then built in the order the format fixes: type digit, attachment count,
// namespace, id, JSON.
EncodedPacket PacketEncoder::encode(const Packet& packet) {
    EncodedPacket encoded;
    Packet::Type type = packet.type;
    std::optional<Value> data = packet.data;
    const bool carriesEvent = type == Packet::Type::Event || type == Packet::Type::BinaryEvent;
    const bool carriesAck = type == Packet::Type::Ack || type == Packet::Type::BinaryAck;
    if ((carriesEvent || carriesAck) && data && data->hasBinary()) {
        data = _deconstruct(*data, encoded.attachments);
        type = carriesEvent ? Packet::Type::BinaryEvent : Packet::Type::BinaryAck;
    } else if (carriesEvent) {
        type = Packet::Type::Event;
    } else if (carriesAck) {
        type = Packet::Type::Ack;
    }

    QByteArray& text = encoded.text;
    text += char('0' + int(type));
    // The count has to be known here, so the extraction runs before any text is written. One
    // attachment, namespace /chat and id 7 give "1-/chat,7" after the type digit.
    if (!encoded.attachments.isEmpty()) {
        text += QByteArray::number(encoded.attachments.size());
        text += '-';
    }
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/")) {
        text += packet.nsp.toUtf8();
        text += ',';
    }
    if (packet.id) {
        text += QByteArray::number(*packet.id);
    }
    if (data) {
        JsonWriter::append(text, *data);
    }
    return encoded;
}

Value PacketEncoder::_deconstruct(const Value& value, QList<QByteArray>& attachments) {
    switch (value.type()) {
    case Value::Type::Binary: {
        Value placeholder;
        placeholder.insert(QStringLiteral("_placeholder"), true);
        // Read before the append, the size is the index these bytes are about to get: 0 for the
        // first array, 1 for the second.
        placeholder.insert(QStringLiteral("num"), qint64(attachments.size()));
        attachments.append(value.toBinary());
        return placeholder;
    }
    case Value::Type::Array: {
        Array items;
        items.reserve(value.toArray().size());
        for (const auto& item : value.toArray()) {
            items.push_back(_deconstruct(item, attachments));
        }
        return items;
    }
    case Value::Type::Object: {
        Object members;
        members.reserve(value.toObject().size());
        for (const auto& [key, member] : value.toObject()) {
            members.emplace_back(key, _deconstruct(member, attachments));
        }
        return members;
    }
    default:
        return value;
    }
}

} // namespace sio
