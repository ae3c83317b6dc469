// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

namespace sio::test {

// The header of a client's frame: first byte as given, the shortest length form.
QByteArray clientFrameHeader(quint8 first, quint64 length, bool masked = true);

// A whole frame as a client writes it, payload masked with key (or sent bare).
QByteArray clientFrame(quint8 first, const QByteArray& payload, quint32 key = 0x37fa213d,
                       bool masked = true);

} // namespace sio::test
