// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QWebSocketProtocol>

class QIODevice;

namespace sio {

// Reads the WebSocket frames a client sends to a server, straight from the bytes of the
// connection: messages reassembled from their fragments, control frames between them, and
// every breach of the protocol turned into the code the connection is to be closed with.
// The WebSocket layer hands each text message over as a QString that we turned back into
// UTF-8 at once; here the payload stays the bytes that came, checked to be UTF-8 once.
class FrameReader {
public:
    enum class Kind { None, Text, Binary, Ping, Pong, Close, Error };
    struct Item {
        Kind kind = Kind::None;
        // The message or the control frame's data, valid until the next call on the reader.
        QByteArrayView payload;
        // Close: the peer's code (1000 when it gave none). Error: the code to close with.
        // A number, as an application's codes lie outside the range of CloseCode.
        quint16 code = QWebSocketProtocol::CloseCodeNormal;
        QString reason;
    };

    // maxMessage: the largest message taken in; the frame that would exceed it is refused
    // from its header, before its payload is waited for.
    explicit FrameReader(quint64 maxMessage);

    void append(QByteArrayView bytes);
    // Appends all that device holds.
    void readFrom(QIODevice& device);
    // The next message or control frame, or Kind::None until more bytes come. Nothing
    // follows a Close or an Error.
    [[nodiscard]] Item next();
    [[nodiscard]] bool isStopped() const { return _stopped; }

    [[nodiscard]] static bool isValidUtf8(QByteArrayView text);

private:
    Item _fail(QWebSocketProtocol::CloseCode code, const QString& reason);
    Item _close(QByteArrayView payload);
    void _compact();

    quint64 _maxMessage;
    QByteArray _buffer;
    // Bytes of _buffer already taken.
    qsizetype _taken = 0;
    // A fragmented message so far.
    QByteArray _message;
    bool _inMessage = false;
    bool _messageBinary = false;
    bool _stopped = false;
};

} // namespace sio
