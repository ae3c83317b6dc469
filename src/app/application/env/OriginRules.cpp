// SPDX-License-Identifier: MIT
#include "application/env/OriginRules.h"

#include "core/Errors.h"

#include <QHostAddress>

namespace kavex {

namespace {

// Checks configured addresses and throws ConfigurationError naming the setting when one breaks a
// rule. The require functions share this parser, which tests validity and host, then user info,
// then scheme; requireOrigin adds its own limits to the returned URL. Strict parsing repairs
// nothing, and "localhost:8765" fails because "localhost" is read as the scheme, leaving no host.
QUrl parseSecureUrl(const QString& value, const QString& name, bool mayCarryKey = false) {
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" is not a valid URL: %2").arg(name, value));
    }
    if (!url.userInfo().isEmpty() && !mayCarryKey) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" must not carry credentials").arg(name));
    }
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http")) {
        if (!OriginRules::isLoopbackHost(url.host())) {
            throw ConfigurationError(QStringLiteral("Setting \"%1\" uses plain http:// for %2; "
                                                    "only loopback hosts may, use https://")
                                         .arg(name, url.host()));
        }
    } else if (scheme != QLatin1String("https")) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" must start with https:// (or http:// for loopback)")
                .arg(name));
    }
    return url;
}

} // namespace

bool OriginRules::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void OriginRules::requireOrigin(const QString& value, const QString& name) {
    const QUrl url = parseSecureUrl(value, name);
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment()) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\" must be an origin without path or query: %2")
                .arg(name, value));
    }
}

void OriginRules::requireKeyedEndpointOrEmpty(const QString& value, const QString& name) {
    // Empty means switched off, so it must skip the parser, which rejects empty text.
    if (!value.isEmpty()) {
        parseSecureUrl(value, name, true);
    }
}

void OriginRules::requireEndpointOrEmpty(const QString& value, const QString& name) {
    if (!value.isEmpty()) {
        parseSecureUrl(value, name);
    }
}

} // namespace kavex
