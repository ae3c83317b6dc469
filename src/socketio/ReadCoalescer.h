// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QAbstractSocket;
class QWebSocket;

namespace sio {

// Lets a dense run of small frames gather in the kernel before this side wakes for them.
// Peers such as the Node one write every frame with its own system call; a receiver that
// wakes for each costs the sender a wake-up per frame and slows it down more than the
// frames cost us. When reads keep coming back with a few messages each, the socket's
// receive low-water mark is raised for a moment (at most kHoldMs), so that the next wake-up
// finds a batch. Sparse traffic is never held back.
class ReadCoalescer : public QObject {
    Q_OBJECT

public:
    // Long enough that a dense run wakes this side at the byte mark, batch after batch,
    // rather than at the timer: in paired runs the Node client sent about a tenth faster
    // with each step from 1 ms to 5 ms to 10 ms. Only a dense run that then stops without
    // an answer waits this long for its last frames; sparse ones are never held.
    static constexpr int kHoldMs = 10;
    static constexpr int kHoldBytes = 16 * 1024;
    // A read that brings fewer messages than this, this soon after the last one, is a sign
    // that we are ahead of the sender.
    static constexpr int kFewMessages = 64;
    static constexpr qint64 kDenseGapNs = 2000 * 1000;

    // A parent keeps it on the parent's thread when that one moves.
    explicit ReadCoalescer(QObject* parent = nullptr);
    ~ReadCoalescer() override;

    // The connection whose messages are counted. On a server the TCP socket is not the
    // WebSocket's child: owner is searched for it, once, when a hold is first due (and only
    // on owner's own thread).
    void attach(QWebSocket* webSocket, const QObject* owner = nullptr);
    // The TCP socket of the attached connection, when the caller knows it.
    void setTransport(QAbstractSocket* transport);
    // Releases any hold; the connection is no longer watched.
    void detach();
    // One message taken off the connection.
    void countMessage();
    // Something was written on the connection: the peer may be waiting for it, so its reply
    // must not be held.
    void noteSent();
    // True while the next wake-up waits for a batch (or for kHoldMs).
    [[nodiscard]] bool isHolding() const { return _held; }

    // The TCP socket that carries webSocket, or null.
    [[nodiscard]] static QAbstractSocket* transportOf(const QWebSocket& webSocket,
                                                      const QObject* owner);

private:
    void _afterRead();
    void _hold();
    void _release();
    bool _setLowWater(int bytes);

    QPointer<QWebSocket> _webSocket;
    QPointer<const QObject> _owner;
    QPointer<QAbstractSocket> _transport;
    bool _searched = false;
    bool _held = false;
    bool _sent = false;
    bool _readEndDue = false;
    int _messages = 0;
    QElapsedTimer _sinceRead;
    QTimer _holdTimer;
};

} // namespace sio
