// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

namespace kavex::server {

// What a request head (up to, not including, the blank line) asks for.
enum class UpgradeVerdict {
    NotAnUpgrade, // an ordinary request: the HTTP limits hold
    Accepted,     // a WebSocket handshake on the Socket.IO path from an allowed origin
    WrongOrigin,  // a handshake from a web page of another site: 403
};

// socketPath is e.g. "/socket.io/". An Origin is allowed when absent, when it names the
// host of the request's Host header, or when it is listed.
[[nodiscard]] UpgradeVerdict classifyUpgrade(const QByteArray& head, const QString& socketPath,
                                             const QStringList& allowedOrigins);

} // namespace kavex::server
