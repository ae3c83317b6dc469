// SPDX-License-Identifier: MIT
#include "ClientEndpoint.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace sio {

namespace {

// Turns a user-supplied origin into the WebSocket URL to connect to, or an empty URL with the
// reason in error. The scheme is settled first, since plain ws depends on the loopback check here;
// path and query follow.
bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QUrl clientEndpoint(QUrl origin, const ClientOptions& options, QString& error) {
    const QString scheme = origin.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        origin.setScheme(QStringLiteral("wss"));
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        origin.setScheme(QStringLiteral("ws"));
        if (!options.allowPlainRemote && !isLoopback(origin.host())) {
            error = QStringLiteral("plain ws:// is allowed only to loopback");
            return {};
        }
    } else {
        error = QStringLiteral("not a WebSocket address");
        return {};
    }
    if (!origin.isValid() || origin.host().isEmpty()) {
        error = QStringLiteral("invalid address");
        return {};
    }
    // Exactly one slash ends the path: "/socket.io" and "/socket.io//" both become "/socket.io/",
    // and an empty path becomes "/".
    QString path = options.path;
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    origin.setPath(path + u'/');
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    // Replaces any query the origin carried.
    origin.setQuery(query);
    origin.setFragment({});
    return origin;
}

} // namespace sio
