// SPDX-License-Identifier: MIT
#include "EventRouter.h"

#include <QPointer>

#include <memory>

namespace sio {

// Routes one socket's packets: events by name to handlers, acknowledgements by id to the callback
// that waits for them. on replaces an event's list with a longer copy instead of changing it, so a
// dispatch under way keeps the list it began with. expectAck numbers callbacks from 0, and clear
// does not restart that count.
void EventRouter::on(const QString& event, AckHandler handler) {
    if (!handler) {
        return;
    }
    auto& list = _handlers[event];
    auto next = list ? std::make_shared<std::vector<AckHandler>>(*list)
                     : std::make_shared<std::vector<AckHandler>>();
    next->push_back(std::move(handler));
    list = std::move(next);
}

void EventRouter::clear() {
    _handlers.clear();
    _acks.clear();
}

qint64 EventRouter::expectAck(AckCallback callback) {
    const qint64 id = _nextAckId++;
    _acks.insert(id, std::move(callback));
    return id;
}

void EventRouter::dispatchEvent(Packet& packet, const SendAck& sendAck, const QObject* guard) {
    const auto found = _handlers.constFind(packet.eventName());
    if (found == _handlers.constEnd()) {
        return;
    }
    const std::shared_ptr<const std::vector<AckHandler>> handlers = *found;
    const Args args = packet.takeEventArgs();
    Ack ack = [](const Args&) {};
    if (packet.id) {
        // On the heap, because handlers may copy ack and all copies must share one answered flag.
        auto answered = std::make_shared<bool>(false);
        ack = [answered, sendAck, id = *packet.id](const Args& reply) {
            if (!*answered) {
                *answered = true;
                sendAck(id, reply);
            }
        };
    }
    const QPointer<const QObject> alive(guard);
    for (const auto& handler : *handlers) {
        handler(args, ack);
        if (!alive) {
            return;
        }
    }
}

void EventRouter::dispatchAck(const Packet& packet) {
    if (!packet.id) {
        return;
    }
    // Taken out before it runs, so a repeated id finds an empty callback and is ignored.
    const AckCallback callback = _acks.take(*packet.id);
    if (callback && packet.data) {
        callback(Args(packet.data->toArray().begin(), packet.data->toArray().end()));
    }
}

} // namespace sio
