// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

namespace kavex::imageio {

// A picture is fetched over TLS, or over plain http from this machine only.
[[nodiscard]] bool isAllowedImageUrl(const QUrl& url);

} // namespace kavex::imageio
