// SPDX-License-Identifier: MIT
#include "Packet.h"

namespace sio {

// Builds event and ack packets and reads events back, relying on one layout: an event's data is an
// array with the name first and the arguments after it, while an ack's array holds arguments
// alone.
Packet Packet::event(const QString& nsp, const QString& name, const Args& args,
                     std::optional<qint64> id) {
    Array items;
    items.reserve(args.size() + 1);
    items.emplace_back(name);
    items.insert(items.end(), args.begin(), args.end());
    return {Type::Event, nsp, id, Value(std::move(items))};
}

Packet Packet::ack(const QString& nsp, qint64 id, const Args& args) {
    return {Type::Ack, nsp, id, Value(Array(args.begin(), args.end()))};
}

QString Packet::eventName() const {
    // A packet without data, or with an empty array, has an empty name.
    if (!data || data->toArray().empty()) {
        return {};
    }
    const Value& first = data->toArray().front();
    // Peers may name an event by a number; it is delivered under its decimal text.
    return first.isNumber() ? QString::number(first.toDouble()) : first.toString();
}

Args Packet::eventArgs() const {
    if (!data || data->toArray().empty()) {
        return {};
    }
    const Array& items = data->toArray();
    return Args(items.begin() + 1, items.end());
}

Args Packet::takeEventArgs() {
    if (!data || !data->isArray() || data->toArray().empty()) {
        return {};
    }
    Array items = data->takeArray();
    Args args(std::make_move_iterator(items.begin() + 1), std::make_move_iterator(items.end()));
    // The moved-from arguments are cut off, leaving the name. Since takeArray() took the array out
    // of data, it must be put back for eventName() to keep working.
    items.resize(1);
    data = Value(std::move(items));
    return args;
}

} // namespace sio
