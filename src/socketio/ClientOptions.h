// SPDX-License-Identifier: MIT
#pragma once

#include "Value.h"

#include <QString>

namespace sio {

// The defaults are those of the reference JavaScript client.
struct ClientOptions {
    QString path = QStringLiteral("/socket.io");
    QString nsp = QStringLiteral("/");
    // Sent with the namespace CONNECT when it is an object.
    Value auth;
    bool autoConnect = true;
    bool reconnection = true;
    // Negative: no limit.
    int reconnectionAttempts = -1;
    int reconnectionDelay = 1000;
    int reconnectionDelayMax = 5000;
    double randomizationFactor = 0.5;
    // From opening the transport to the namespace's CONNECT answer.
    int timeout = 20000;
    qsizetype maxPayload = 1000000;
    int maxAttachments = 10;
    // How long the binary frames of a packet may take to follow its text frame.
    int attachmentTimeout = 10000;
    // Plain ws:// carries everything in clear text: only loopback is allowed unless set.
    bool allowPlainRemote = false;
};

} // namespace sio
