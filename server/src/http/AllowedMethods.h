// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kavex::server::http {

// The methods served at a path, as an Allow header ("GET, HEAD"), or empty for a path we
// do not serve at all. Kept beside the routes of RestApi, WebSite and the Socket.IO path.
[[nodiscard]] QByteArray allowedMethods(const QString& path);

} // namespace kavex::server::http
