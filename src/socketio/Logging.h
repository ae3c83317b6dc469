// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

namespace sio {

// Protocol errors and connection changes; never the contents of events.
Q_DECLARE_LOGGING_CATEGORY(lcSocketIo)

} // namespace sio
