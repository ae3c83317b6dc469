// SPDX-License-Identifier: MIT
#pragma once

#include "Packet.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace sio {

using Handler = std::function<void(const Args& args)>;
// Answers an event whose sender asked for an acknowledgement; later calls do nothing.
using Ack = std::function<void(const Args& args)>;
using AckHandler = std::function<void(const Args& args, const Ack& ack)>;
using AckCallback = std::function<void(const Args& args)>;

// The event handlers and pending acknowledgements of one socket, client or server side.
class EventRouter {
public:
    using SendAck = std::function<void(qint64 id, const Args& args)>;

    void on(const QString& event, AckHandler handler);
    void clear();

    // Remembers callback and answers the id to put on the outgoing event.
    qint64 expectAck(AckCallback callback);

    // Handlers may destroy the owner of this router; dispatching stops as soon as guard
    // is gone, and touches nothing of the router after that.
    // The packet's arguments are moved out to the handlers.
    void dispatchEvent(Packet& packet, const SendAck& sendAck, const QObject* guard);
    void dispatchAck(const Packet& packet);

private:
    // Shared, so that a dispatch holds the list it runs (handlers may add or remove handlers
    // while they run) without copying every handler.
    QHash<QString, std::shared_ptr<const std::vector<AckHandler>>> _handlers;
    QHash<qint64, AckCallback> _acks;
    qint64 _nextAckId = 0;
};

} // namespace sio
