// SPDX-License-Identifier: MIT
#pragma once

#include "http/BoundedTcpServer.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kavex::server {

// The budget of one request on a connection, apart from the socket: it looks at the head
// once it is complete and counts the bytes until the request is answered.
class RequestMeter {
public:
    enum class Verdict {
        Continue,     // within the budget
        HandOver,     // a genuine WebSocket upgrade: the WebSocket's limits take over
        TooLarge,     // 413
        HeadTooLarge, // 431
        WrongOrigin,  // 403
    };

    // The request line and headers must fit in this much.
    static constexpr qsizetype kMaxHead = 16 * 1024;

    explicit RequestMeter(ConnectionLimits limits)
        : _limits(std::move(limits)) {}

    // chunk: the bytes that came now, at most kMaxHead + 4 of them; arrived: how many came.
    // The HTTP layer reads each chunk as it comes, so the head is gathered here until it is
    // complete.
    Verdict onData(QByteArrayView chunk, qint64 arrived);
    // The request was answered: the next one starts afresh.
    void answered();

private:
    ConnectionLimits _limits;
    qint64 _received = 0;
    bool _headChecked = false;
    QByteArray _head;
};

} // namespace kavex::server
