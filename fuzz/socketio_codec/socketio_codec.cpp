// SPDX-License-Identifier: MIT
// Feeds arbitrary frames to the packet decoders. The input is a sequence of frames, each a
// kind byte (even: text, odd: binary) and a two-byte length, as a connection would see them.
#include "socketio/EngineHandshake.h"
#include "socketio/EnginePacket.h"
#include "socketio/JsonReader.h"
#include "socketio/JsonWriter.h"
#include "socketio/PacketDecoder.h"
#include "socketio/PacketEncoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kMaxPayload = 4096;

// What decodes must encode back to something that decodes to the same packet.
void checkRoundTrip(const sio::Packet& packet) {
    const sio::EncodedPacket encoded = sio::PacketEncoder::encode(packet);
    sio::PacketDecoder decoder({1 << 30, 1 << 20, 1 << 20});
    auto result = decoder.addText(encoded.text);
    for (const auto& attachment : encoded.attachments) {
        result = decoder.addBinary(attachment);
    }
    if (result.status != sio::PacketDecoder::Status::Complete ||
        result.packet.data != packet.data || result.packet.id != packet.id) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The whole input as one JSON text and one handshake.
    if (auto json = sio::JsonReader::read(input)) {
        const QByteArray written = sio::JsonWriter::write(*json.value);
        auto again = sio::JsonReader::read(written);
        if (!again || sio::JsonWriter::write(*again.value) != written) {
            std::abort();
        }
    }
    (void)sio::EngineHandshake::fromJson(input);

    sio::PacketDecoder decoder({kMaxPayload, 10, 100});
    qsizetype pos = 0;
    while (pos + 3 <= input.size()) {
        const bool binary = (data[pos] & 1) != 0;
        const qsizetype length = qsizetype(data[pos + 1]) << 8 | data[pos + 2];
        pos += 3;
        const QByteArrayView frame = input.sliced(pos, std::min(length, input.size() - pos));
        pos += frame.size();
        const auto engine = binary
                                ? sio::EnginePacket::decodeBinary(frame.toByteArray(), kMaxPayload)
                                : sio::EnginePacket::decodeText(frame, kMaxPayload);
        if (!engine || engine.value->type != sio::EnginePacket::Type::Message) {
            continue;
        }
        const auto result =
            binary ? decoder.addBinary(engine.value->data) : decoder.addText(engine.value->data);
        if (result.status == sio::PacketDecoder::Status::Complete) {
            checkRoundTrip(result.packet);
        }
    }
    return 0;
}
