// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace sio {

// A fresh random session id: 20 URL-safe characters from 15 bytes of the system generator.
[[nodiscard]] QString newSessionId();

} // namespace sio
