// SPDX-License-Identifier: MIT
#include "Logging.h"

namespace sio {

Q_LOGGING_CATEGORY(lcSocketIo, "kavex.socketio")

} // namespace sio
