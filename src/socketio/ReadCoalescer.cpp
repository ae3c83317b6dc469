// SPDX-License-Identifier: MIT
#include "ReadCoalescer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

#include <limits>
#include <utility>

namespace sio {

// Watches how messages arrive on one connection and, when reads are small and close together,
// raises the socket's receive low-water mark for a moment. countMessage() queues a single
// _afterRead() per burst, which weighs the count, the time since the previous read and whether
// anything was sent, then may call _hold(). The hold ends through _release(), reached from the
// timer, from noteSent() or from detach().
ReadCoalescer::ReadCoalescer(QObject* parent)
    : QObject(parent)
    , _holdTimer(this) {
    _holdTimer.setSingleShot(true);
    _holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&_holdTimer, &QTimer::timeout, this, &ReadCoalescer::_release);
}

ReadCoalescer::~ReadCoalescer() {
    detach();
}

void ReadCoalescer::attach(QWebSocket* webSocket, const QObject* owner) {
    detach();
    _webSocket = webSocket;
    _owner = owner;
}

void ReadCoalescer::setTransport(QAbstractSocket* transport) {
    if (transport != nullptr) {
        // Call this after attach(), whose detach() forgets the transport. A null leaves the search
        // in _hold() still to be done.
        _transport = transport;
        _searched = true;
    }
}

void ReadCoalescer::detach() {
    // Must come before _transport is cleared, or the socket would keep the raised mark.
    // _readEndDue is left alone because an _afterRead() already queued still runs and resets it.
    if (_held) {
        _release();
    }
    _holdTimer.stop();
    _webSocket.clear();
    _owner.clear();
    _transport.clear();
    _searched = false;
    _sent = false;
    _messages = 0;
    _sinceRead.invalidate();
}

void ReadCoalescer::countMessage() {
    ++_messages;
    // Runs once the messages of the current read are all handled, before the next wait.
    if (!_readEndDue) {
        _readEndDue = true;
        QMetaObject::invokeMethod(this, &ReadCoalescer::_afterRead, Qt::QueuedConnection);
    }
}

void ReadCoalescer::noteSent() {
    _sent = true;
    if (_held) {
        _holdTimer.stop();
        _release();
    }
}

QAbstractSocket* ReadCoalescer::transportOf(const QWebSocket& webSocket, const QObject* owner) {
    if (auto* child =
            webSocket.findChild<QAbstractSocket*>(QString(), Qt::FindDirectChildrenOnly)) {
        return child;
    }
    if (owner == nullptr || owner->thread() != QThread::currentThread()) {
        return nullptr;
    }
    for (const QTcpServer* listener : owner->findChildren<QTcpServer*>()) {
        for (QObject* object : listener->children()) {
            auto* candidate = qobject_cast<QAbstractSocket*>(object);
            // Both ports and the peer address must agree, which tells apart clients that share a
            // host.
            if (candidate != nullptr && candidate->peerPort() == webSocket.peerPort() &&
                candidate->localPort() == webSocket.localPort() &&
                candidate->peerAddress() == webSocket.peerAddress()) {
                return candidate;
            }
        }
    }
    return nullptr;
}

void ReadCoalescer::_afterRead() {
    _readEndDue = false;
    const int messages = std::exchange(_messages, 0);
    // The first read after attach() has no predecessor, so its gap counts as endless and it starts
    // no hold.
    const qint64 gap =
        _sinceRead.isValid() ? _sinceRead.nsecsElapsed() : std::numeric_limits<qint64>::max();
    _sinceRead.start();
    const bool answered = std::exchange(_sent, false);
    // Three messages 0.5 ms after the last read start a hold; 64 messages, or a gap of 2 ms, do
    // not.
    if (!answered && !_held && _webSocket && messages < kFewMessages && gap < kDenseGapNs) {
        _hold();
    }
}

void ReadCoalescer::_hold() {
    if (!_searched) {
        // Set before the search, so that a failed one is not repeated on every dense read.
        _searched = true;
        _transport = transportOf(*_webSocket, _owner);
    }
    // Only a mark that was really set counts as a hold; without Unix sockets this stays false and
    // reads go on as usual.
    if (_transport && _setLowWater(kHoldBytes)) {
        _held = true;
        _holdTimer.start(kHoldMs);
    }
}

void ReadCoalescer::_release() {
    _held = false;
    // Lowering the mark wakes the waiting side at once when data is already there.
    _setLowWater(1);
}

bool ReadCoalescer::_setLowWater(int bytes) {
#ifdef Q_OS_UNIX
    if (!_transport || _transport->socketDescriptor() < 0) {
        return false;
    }
    const int descriptor = int(_transport->socketDescriptor());
    return ::setsockopt(descriptor, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

} // namespace sio
