// SPDX-License-Identifier: MIT
#include "PacketDecoder.h"

#include "JsonReader.h"

namespace sio {

namespace {

// The names the protocol keeps for itself: an event may not use them.
bool isReservedEventName(const QString& name) {
    // Built once, on the first call, and shared by later ones. The comparison is case-sensitive,
    // so "Connect" is an allowed name.
    static const QStringList kReserved = {
        QStringLiteral("connect"),     QStringLiteral("connect_error"),
        QStringLiteral("disconnect"),  QStringLiteral("disconnecting"),
        QStringLiteral("newListener"), QStringLiteral("removeListener"),
    };
    return kReserved.contains(name);
}

// Checks that the data has the shape its packet type calls for, so that later code can rely on it.
// For events the limit counts the name too: with maxArguments at 3, an event carries a name and at
// most two arguments. Acks hold no name, but must have an id.
bool isPayloadValid(const Packet& packet, const DecoderLimits& limits) {
    const auto& data = packet.data;
    switch (packet.type) {
    case Packet::Type::Connect:
        return !data || data->isObject();
    case Packet::Type::Disconnect:
        return !data;
    case Packet::Type::ConnectError:
        return data && (data->isString() || data->isObject());
    case Packet::Type::Event:
    case Packet::Type::BinaryEvent: {
        if (!data || !data->isArray() || data->toArray().empty() ||
            qsizetype(data->toArray().size()) > limits.maxArguments) {
            return false;
        }
        const Value& name = data->toArray().front();
        return name.isNumber() || (name.isString() && !isReservedEventName(name.toString()));
    }
    case Packet::Type::Ack:
    case Packet::Type::BinaryAck:
        return data && data->isArray() &&
               qsizetype(data->toArray().size()) <= limits.maxArguments && packet.id.has_value();
    }
    return false;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Reads the parts of a text frame in their fixed order, each one optional except the type:
// 51-/admin,7["a"] is type 5 with one attachment, namespace /admin, id 7 and then the JSON. On
// success attachments is at least 1 for the binary types and 0 for the others, which addText()
// uses to tell whether the packet is complete.
Decoded<Packet> PacketDecoder::decodeText(QByteArrayView frame, const DecoderLimits& limits,
                                          int& attachments) {
    using Result = Decoded<Packet>;
    attachments = 0;
    if (frame.size() > limits.maxPayload) {
        return Result::failure(QStringLiteral("packet exceeds the maximum payload"));
    }
    if (frame.isEmpty() || frame[0] < '0' || frame[0] > '6') {
        return Result::failure(QStringLiteral("unknown packet type"));
    }
    Packet packet;
    // The check above limits the digit to 0 to 6, so the cast always yields one of the seven
    // types.
    packet.type = Packet::Type(frame[0] - '0');
    qsizetype pos = 1;

    if (packet.type == Packet::Type::BinaryEvent || packet.type == Packet::Type::BinaryAck) {
        const qsizetype start = pos;
        // At most four digits are taken, so toInt() cannot overflow; a fifth one stands where the
        // '-' must be and fails the packet.
        while (pos < frame.size() && isDigit(frame[pos]) && pos - start < 4) {
            ++pos;
        }
        if (pos == start || pos >= frame.size() || frame[pos] != '-') {
            return Result::failure(QStringLiteral("illegal attachments"));
        }
        const int count = frame.sliced(start, pos - start).toByteArray().toInt();
        if (count < 1 || count > limits.maxAttachments) {
            return Result::failure(QStringLiteral("illegal attachments"));
        }
        attachments = count;
        ++pos; // '-'
    }

    // Without a leading slash the packet keeps its default namespace "/". The comma may be missing
    // when the frame ends with the namespace, as in "0/admin".
    if (pos < frame.size() && frame[pos] == '/') {
        const qsizetype start = pos;
        while (pos < frame.size() && frame[pos] != ',') {
            ++pos;
        }
        packet.nsp = QString::fromUtf8(frame.sliced(start, pos - start));
        if (pos < frame.size()) {
            ++pos; // ','
        }
    }

    // Digits here can only be an id, since no payload that passes isPayloadValid() begins with a
    // digit.
    if (pos < frame.size() && isDigit(frame[pos])) {
        const qsizetype start = pos;
        while (pos < frame.size() && isDigit(frame[pos])) {
            ++pos;
        }
        // Fifteen digits stay exact in a JavaScript number, which is what peers hold.
        if (pos - start > 15) {
            return Result::failure(QStringLiteral("ack id too large"));
        }
        packet.id = frame.sliced(start, pos - start).toByteArray().toLongLong();
    }

    if (pos < frame.size()) {
        auto json = JsonReader::read(frame.sliced(pos));
        if (!json) {
            // The offset inside json.error counts from the start of the JSON part, not of the
            // frame.
            return Result::failure(QStringLiteral("malformed JSON: ") + json.error);
        }
        packet.data = std::move(*json.value);
    }

    if (!isPayloadValid(packet, limits)) {
        return Result::failure(QStringLiteral("invalid payload"));
    }
    return Result::success(std::move(packet));
}

// Returns a copy of the tree in which each placeholder object has given way to the attachment it
// names. The first failure ends the walk and is passed up unchanged.
Decoded<Value> PacketDecoder::reconstruct(const Value& value,
                                          const QList<QByteArray>& attachments) {
    using Result = Decoded<Value>;
    switch (value.type()) {
    case Value::Type::Object: {
        if (value[QStringLiteral("_placeholder")].toBool()) {
            // num is an index into the attachments, so placeholders may appear in any order in the
            // tree, and two may name the same attachment.
            const qint64 num = value[QStringLiteral("num")].toInteger(-1);
            if (num < 0 || num >= attachments.size()) {
                return Result::failure(QStringLiteral("placeholder without an attachment"));
            }
            return Result::success(attachments[num]);
        }
        Object members;
        members.reserve(value.toObject().size());
        for (const auto& [key, member] : value.toObject()) {
            auto rebuilt = reconstruct(member, attachments);
            if (!rebuilt) {
                return rebuilt;
            }
            members.emplace_back(key, std::move(*rebuilt.value));
        }
        return Result::success(std::move(members));
    }
    case Value::Type::Array: {
        Array items;
        items.reserve(value.toArray().size());
        for (const auto& item : value.toArray()) {
            auto rebuilt = reconstruct(item, attachments);
            if (!rebuilt) {
                return rebuilt;
            }
            items.push_back(std::move(*rebuilt.value));
        }
        return Result::success(std::move(items));
    }
    default:
        return Result::success(value);
    }
}

// A packet with attachments is only parked here, with the number still to come; addBinary()
// finishes it. Text in between is an error that also drops the parked packet.
PacketDecoder::Result PacketDecoder::addText(QByteArrayView frame) {
    if (isReassembling()) {
        return _fail(QStringLiteral("text frame while the attachments of a packet are due"));
    }
    int attachments = 0;
    auto decoded = decodeText(frame, _limits, attachments);
    if (!decoded) {
        return _fail(decoded.error);
    }
    if (attachments == 0) {
        return {Status::Complete, std::move(*decoded.value), {}};
    }
    _pending = std::move(*decoded.value);
    _expected = attachments;
    return {};
}

PacketDecoder::Result PacketDecoder::addBinary(const QByteArray& frame) {
    if (!isReassembling()) {
        return _fail(QStringLiteral("binary frame where a text packet is expected"));
    }
    // The limit holds for each attachment by itself, not for their sum.
    if (frame.size() > _limits.maxPayload) {
        return _fail(QStringLiteral("attachment exceeds the maximum payload"));
    }
    _attachments.append(frame);
    if (_attachments.size() < _expected) {
        return {};
    }
    // data is sure to be set: binary packets pass isPayloadValid() only with an array.
    auto rebuilt = reconstruct(*_pending.data, _attachments);
    if (!rebuilt) {
        return _fail(rebuilt.error);
    }
    // The packet has to be moved out before reset(), which clears _pending.
    Packet packet = std::move(_pending);
    packet.data = std::move(*rebuilt.value);
    reset();
    return {Status::Complete, std::move(packet), {}};
}

void PacketDecoder::reset() {
    _pending = {};
    _attachments.clear();
    _expected = 0;
}

// Every failure drops the half-built packet as well, so that none of its attachments can be
// counted towards the next one.
PacketDecoder::Result PacketDecoder::_fail(const QString& error) {
    reset();
    return {Status::Error, {}, error};
}

} // namespace sio
