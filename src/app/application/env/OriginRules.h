// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace kavex {

// Plain http is allowed only to this machine; everything else must be TLS.
class OriginRules {
public:
    [[nodiscard]] static bool isLoopbackHost(const QString& host);
    // An origin: scheme, host, optional port; no path (a trailing "/" is tolerated),
    // query, fragment or credentials. Throws ConfigurationError naming `name`.
    static void requireOrigin(const QString& value, const QString& name);
    // An http(s) endpoint URL with the same transport rule, or empty.
    static void requireEndpointOrEmpty(const QString& value, const QString& name);
    // A crash-report address, `https://KEY@host/PROJECT`: like an endpoint, but its key
    // travels in the user-info part, as such addresses are handed out.
    static void requireKeyedEndpointOrEmpty(const QString& value, const QString& name);
};

} // namespace kavex
