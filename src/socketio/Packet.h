// SPDX-License-Identifier: MIT
#pragma once

#include "Value.h"

#include <QString>

#include <optional>

namespace sio {

// One Socket.IO (revision 5) packet, with binary attachments already in place.
struct Packet {
    enum class Type { Connect = 0, Disconnect, Event, Ack, ConnectError, BinaryEvent, BinaryAck };

    Type type = Type::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    std::optional<Value> data;

    [[nodiscard]] static Packet event(const QString& nsp, const QString& name, const Args& args,
                                      std::optional<qint64> id = std::nullopt);
    [[nodiscard]] static Packet ack(const QString& nsp, qint64 id, const Args& args);

    // For an event: its name, and the arguments after it.
    [[nodiscard]] QString eventName() const;
    [[nodiscard]] Args eventArgs() const;
    // The same arguments moved out, without a copy; the packet keeps only the name.
    [[nodiscard]] Args takeEventArgs();

    friend bool operator==(const Packet&, const Packet&) = default;
};

} // namespace sio
