// SPDX-License-Identifier: MIT
#pragma once

#include "ClientOptions.h"

#include <QString>
#include <QUrl>

namespace sio {

// The WebSocket address of the Engine.IO endpoint under origin, or an empty URL and the
// reason in error (an unknown scheme, or plain ws:// to a host other than loopback).
[[nodiscard]] QUrl clientEndpoint(QUrl origin, const ClientOptions& options, QString& error);

} // namespace sio
