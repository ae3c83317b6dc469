// SPDX-License-Identifier: MIT
#include "application/functions/RedirectLinks.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace kavex {

// Builds the login page's address from the site origin and opens it in the browser; setPath and
// setQuery replace a path or query already present in the origin, while scheme, host and port
// stay.
QUrl RedirectLinks::loginUrl(const QString& websiteOrigin) {
    QUrl url(websiteOrigin);
    url.setPath(QStringLiteral("/login"));
    url.setQuery(
        QStringLiteral("from=/app/link&utm_source=Mobile_app&utm_medium=click&utm_campaign=login"));
    return url;
}

void RedirectLinks::linkToLogin(const QString& websiteOrigin) {
    (void)QDesktopServices::openUrl(loginUrl(websiteOrigin));
}

} // namespace kavex
