// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArrayView>
#include <QPointer>

class QAbstractSocket;
class QWebSocket;

namespace sio {

// Writes a server's small WebSocket messages straight to the TCP socket under the
// WebSocket: one unmasked frame, built in one buffer and handed to the kernel at once.
// The usual path copies each message through a QString, the WebSocket layer and the TCP
// socket's buffer, and then waits for the event loop to report the socket writable before
// the bytes leave, which at thousands of streamed answers costs a second walk over every
// socket per wake-up. Whatever the TCP socket still holds goes first, so bytes never
// overtake those written the usual way. Servers only: a client must mask its frames.
class FrameWriter {
public:
    // Messages larger than this go the usual way, which splits them into frames.
    static constexpr qsizetype kMaxDirectPayload = 64 * 1024;

    // transport: the plain TCP socket that carries webSocket; null turns this off.
    void setTransport(QAbstractSocket* transport);
    [[nodiscard]] bool isOn() const { return bool(_transport); }

    // Writes the message with prefix before payload (an Engine.IO packet type, or nothing).
    // False when it cannot be written here; the caller then sends it the usual way.
    bool write(const QWebSocket& webSocket, bool binary, QByteArrayView prefix,
               QByteArrayView payload);
    // A pong for the peer's ping; false when it cannot be written here.
    bool writePong(const QWebSocket& webSocket, QByteArrayView payload);

    // The frame the WebSocket layer would write for a message that fits one frame.
    static void appendFrame(QByteArray& frame, bool binary, QByteArrayView prefix,
                            QByteArrayView payload);

private:
    bool _send(const QWebSocket& webSocket, char first, QByteArrayView prefix,
               QByteArrayView payload);
    static void _appendFrame(QByteArray& frame, char first, QByteArrayView prefix,
                             QByteArrayView payload);

    QPointer<QAbstractSocket> _transport;
};

} // namespace sio
