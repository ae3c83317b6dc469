// SPDX-License-Identifier: MIT
#include "FrameWriter.h"

#include <QAbstractSocket>
#include <QWebSocket>

#include <cerrno>
#include <sys/socket.h>

namespace sio {

namespace {

constexpr char kFinal = char(0x80);
constexpr char kTextOpcode = 0x1;
constexpr char kBinaryOpcode = 0x2;
constexpr char kPongOpcode = 0xA;
constexpr qsizetype kMaxShortLength = 125;
constexpr char kTwoByteLength = 126;
constexpr char kEightByteLength = 127;
constexpr qsizetype kMaxHeader = 10;

// The first byte of an unfragmented text or binary frame.
char dataFrameStart(bool binary) {
    return char(kFinal | (binary ? kBinaryOpcode : kTextOpcode));
}

// Bytes the kernel took, 0 when it took none for now, -1 on a failure of the connection.
qint64 sendNow(qintptr descriptor, const char* data, qsizetype size) {
    for (;;) {
        const ssize_t sent =
            ::send(int(descriptor), data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            return sent;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace

void FrameWriter::setTransport(QAbstractSocket* transport) {
    // An encrypting socket must see every byte itself.
    const bool plain = transport != nullptr &&
                       transport->socketType() == QAbstractSocket::TcpSocket &&
                       !transport->inherits("QSslSocket");
    _transport = plain ? transport : nullptr;
}

bool FrameWriter::write(const QWebSocket& webSocket, bool binary, QByteArrayView prefix,
                        QByteArrayView payload) {
    return _send(webSocket, dataFrameStart(binary), prefix, payload);
}

bool FrameWriter::writePong(const QWebSocket& webSocket, QByteArrayView payload) {
    return _send(webSocket, char(kFinal | kPongOpcode), {}, payload);
}

bool FrameWriter::_send(const QWebSocket& webSocket, char first, QByteArrayView prefix,
                        QByteArrayView payload) {
    QAbstractSocket* transport = _transport.data();
    if (transport == nullptr || prefix.size() + payload.size() > kMaxDirectPayload ||
        webSocket.state() != QAbstractSocket::ConnectedState ||
        transport->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    const qintptr descriptor = transport->socketDescriptor();
    if (descriptor < 0) {
        return false;
    }
    QByteArray frame;
    frame.reserve(kMaxHeader + prefix.size() + payload.size());
    _appendFrame(frame, first, prefix, payload);
    // Bytes already queued in the TCP socket leave first; the frame joins them there.
    qint64 sent = 0;
    if (transport->bytesToWrite() == 0) {
        sent = sendNow(descriptor, frame.constData(), frame.size());
    }
    if (sent < frame.size()) {
        // The rest (or, after a failure, the whole frame: the socket meets the failure
        // itself when it writes, and reports it the usual way) waits in the TCP socket.
        const qsizetype from = sent < 0 ? 0 : qsizetype(sent);
        transport->write(frame.constData() + from, frame.size() - from);
    }
    return true;
}

void FrameWriter::appendFrame(QByteArray& frame, bool binary, QByteArrayView prefix,
                              QByteArrayView payload) {
    _appendFrame(frame, dataFrameStart(binary), prefix, payload);
}

void FrameWriter::_appendFrame(QByteArray& frame, char first, QByteArrayView prefix,
                               QByteArrayView payload) {
    const qsizetype length = prefix.size() + payload.size();
    frame += first;
    if (length <= kMaxShortLength) {
        frame += char(length);
    } else if (length <= 0xFFFF) {
        frame += kTwoByteLength;
        frame += char((length >> 8) & 0xFF);
        frame += char(length & 0xFF);
    } else {
        frame += kEightByteLength;
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += char((quint64(length) >> shift) & 0xFF);
        }
    }
    frame += prefix;
    frame += payload;
}

} // namespace sio
