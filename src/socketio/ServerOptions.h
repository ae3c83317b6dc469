// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace sio {

// The defaults are those of the reference JavaScript server.
struct ServerOptions {
    QString path = QStringLiteral("/socket.io");
    int pingInterval = 25000;
    int pingTimeout = 20000;
    qsizetype maxPayload = 1000000;
    // A client that opens the transport but never joins the namespace is dropped then.
    int connectTimeout = 45000;
    int maxAttachments = 10;
    // How long the binary frames of a packet may take to follow its text frame.
    int attachmentTimeout = 10000;
    // Threads of their own that serve the connections, each connection on one of them;
    // 1 serves every connection on the thread of the HTTP server.
    int threads = 1;
};

} // namespace sio
