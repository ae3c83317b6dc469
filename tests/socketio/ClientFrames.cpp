// SPDX-License-Identifier: MIT
#include "ClientFrames.h"

namespace sio::test {

// Builds WebSocket frames byte by byte as a client sends them, so a test can choose the first
// byte, leave out the mask or split the bytes. clientFrame() takes its header from
// clientFrameHeader(), which writes longer lengths big-endian after a marker of 126 or 127.
QByteArray clientFrameHeader(quint8 first, quint64 length, bool masked) {
    QByteArray bytes(1, char(first));
    const char maskBit = masked ? char(0x80) : char(0);
    if (length <= 125) {
        bytes += char(maskBit | char(length));
    } else if (length <= 0xFFFF) {
        bytes += char(maskBit | 126);
        bytes += char(length >> 8);
        bytes += char(length & 0xFF);
    } else {
        bytes += char(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            bytes += char((length >> shift) & 0xFF);
        }
    }
    return bytes;
}

QByteArray clientFrame(quint8 first, const QByteArray& payload, quint32 key, bool masked) {
    QByteArray bytes = clientFrameHeader(first, quint64(payload.size()), masked);
    if (!masked) {
        return bytes + payload;
    }
    // The key goes out high byte first: 0x37fa213d is sent as 37 fa 21 3d.
    const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
    bytes.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        bytes += char(payload[i] ^ mask[i % 4]);
    }
    return bytes;
}

} // namespace sio::test
