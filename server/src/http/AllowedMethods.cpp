// SPDX-License-Identifier: MIT
#include "http/AllowedMethods.h"

#include <QRegularExpression>

#include <array>

namespace kavex::server::http {

namespace {

// Finds a path in a table of patterns and gives the methods of the first row that matches. The
// table does not drive the routing, so a route that is added or changed needs its row changed as
// well. A path without a row gives an empty result, which cannot be mistaken for a served one
// because each row names at least one method.
struct PathMethods {
    const char* pattern;
    const char* methods;
};

constexpr const char* kRead = "GET, HEAD, OPTIONS";

// "[^/]+" stands for one id.
const std::array kPaths{
    PathMethods{"/", kRead},
    PathMethods{"/tos", kRead},
    PathMethods{"/contacts", kRead},
    PathMethods{"/contacts/remove-user", "POST, OPTIONS"},
    PathMethods{"/login", "GET, HEAD, POST, OPTIONS"},
    PathMethods{"/signup", "POST, OPTIONS"},
    PathMethods{"/account", kRead},
    PathMethods{"/account/sign-out", "POST, OPTIONS"},
    PathMethods{"/static/style.css", kRead},
    PathMethods{"/chats", "POST, OPTIONS"},
    PathMethods{"/chats/[^/]+", "GET, HEAD, PUT, DELETE, OPTIONS"},
    PathMethods{"/chat_messages/[^/]+", kRead},
    PathMethods{"/get_models", kRead},
    PathMethods{"/get_config", kRead},
    PathMethods{"/get_info", kRead},
    PathMethods{"/message_quality", "POST, OPTIONS"},
    PathMethods{"/images/[^/]+", kRead},
    PathMethods{"/health", kRead},
    PathMethods{"/socket.io/", "GET, OPTIONS"},
};

} // namespace

QByteArray allowedMethods(const QString& path) {
    for (const PathMethods& entry : kPaths) {
        // Anchored, so the whole path must match: "/chats/[^/]+" takes "/chats/abc" but neither
        // "/chats" nor "/chats/abc/def".
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(QString::fromLatin1(entry.pattern)));
        if (pattern.match(path).hasMatch()) {
            return QByteArray(entry.methods);
        }
    }
    return {};
}

} // namespace kavex::server::http
