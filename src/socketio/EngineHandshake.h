// SPDX-License-Identifier: MIT
#pragma once

#include "Decoded.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace sio {

// The data of the Engine.IO open packet.
struct EngineHandshake {
    QString sid;
    QStringList upgrades;
    int pingInterval = 25000;
    int pingTimeout = 20000;
    qint64 maxPayload = 1000000;

    [[nodiscard]] QByteArray toJson() const;
    // Refuses a handshake without a session id or with timings outside one day, which
    // would otherwise turn the heartbeat into a busy loop or a timer that never fires.
    [[nodiscard]] static Decoded<EngineHandshake> fromJson(QByteArrayView json);

    friend bool operator==(const EngineHandshake&, const EngineHandshake&) = default;
};

} // namespace sio
