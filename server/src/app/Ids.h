// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex::server::ids {

// 128 random bits from the system generator, as 32 lower-case hex digits: chat, image and
// account ids. Chat and image ids are the only key to their content, so they must not be
// guessable.
[[nodiscard]] QString random128();

// User ids come from the client: account ids (letters and digits) or the app's temporary
// ids ("temp-user-c…"). Anything else is refused before it reaches storage.
[[nodiscard]] bool isValidUserId(const QString& id);
// Chat and image ids as made by random128(), and similar opaque ids.
[[nodiscard]] bool isValidObjectId(const QString& id);

} // namespace kavex::server::ids
