// SPDX-License-Identifier: MIT
#include "http/WebSocketUpgrade.h"

#include <QList>
#include <QUrl>

namespace kavex::server {

namespace {

bool hasToken(const QByteArray& value, const QByteArray& token) {
    for (const QByteArray& part : value.split(',')) {
        if (part.trimmed().toLower() == token) {
            return true;
        }
    }
    return false;
}

bool sameOrigin(const QByteArray& origin, const QByteArray& host) {
    const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return false;
    }
    const QUrl own(QStringLiteral("%1://%2").arg(url.scheme(), QString::fromLatin1(host)),
                   QUrl::StrictMode);
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return own.isValid() && own.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
           own.port(defaultPort) == url.port(defaultPort) && own.path().isEmpty();
}

} // namespace

UpgradeVerdict classifyUpgrade(const QByteArray& head, const QString& socketPath,
                               const QStringList& allowedOrigins) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) {
        return UpgradeVerdict::NotAnUpgrade;
    }
    // Every client that really upgrades ends its lines with CR LF; a request line that
    // ends otherwise is left to the ordinary limits.
    QByteArray firstLine = lines.front();
    if (!firstLine.endsWith('\r')) {
        return UpgradeVerdict::NotAnUpgrade;
    }
    firstLine.chop(1);
    // Exactly "GET <target> HTTP/1.1": anything looser is no handshake the HTTP layer
    // would upgrade, and must not leave the limits.
    const QList<QByteArray> requestLine = firstLine.split(' ');
    QByteArray upgrade;
    QByteArray connection;
    QByteArray origin;
    QByteArray host;
    bool hasKey = false;
    bool hasBody = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade") {
            upgrade = value.toLower();
        } else if (name == "connection") {
            connection = value;
        } else if (name == "origin") {
            origin = value;
        } else if (name == "host") {
            host = value;
        } else if (name == "sec-websocket-key") {
            hasKey = !value.isEmpty();
        } else if (name == "content-length" || name == "transfer-encoding") {
            hasBody = hasBody || value != "0";
        }
    }
    // A handshake is a bodiless GET; anything else that claims to be one is an ordinary
    // request and gets the ordinary limits.
    if (requestLine.size() != 3 || requestLine.at(0) != "GET" || requestLine.at(2) != "HTTP/1.1" ||
        upgrade != "websocket" || !hasToken(connection, "upgrade") || !hasKey || hasBody ||
        !requestLine.at(1).startsWith(socketPath.toLatin1())) {
        return UpgradeVerdict::NotAnUpgrade;
    }
    if (origin.isEmpty() || sameOrigin(origin, host) ||
        allowedOrigins.contains(QString::fromLatin1(origin))) {
        return UpgradeVerdict::Accepted;
    }
    return UpgradeVerdict::WrongOrigin;
}

} // namespace kavex::server
