// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

// Registers the kavex:// scheme for the user on Linux desktops: a desktop entry pointing at
// this executable under the user's applications folder, made the scheme's default handler.
// Returns an error text, empty on success.
[[nodiscard]] QString installDesktopEntry(const QString& executable);

} // namespace kavex
