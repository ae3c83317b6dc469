// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace kavex {

// Pages of the service's website that the application opens in the default browser.
class RedirectLinks {
public:
    // websiteOrigin +
    // "/login?from=/app/link&utm_source=Mobile_app&utm_medium=click&utm_campaign=login"
    [[nodiscard]] static QUrl loginUrl(const QString& websiteOrigin);
    // Opens the login page; whether the browser opened is not reported.
    static void linkToLogin(const QString& websiteOrigin);
};

} // namespace kavex
