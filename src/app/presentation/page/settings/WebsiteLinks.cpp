// SPDX-License-Identifier: MIT
#include "presentation/page/settings/WebsiteLinks.h"

#include <QDesktopServices>

namespace kavex {

QUrl WebsiteLinks::url(const QString& websiteOrigin, const QString& path, const QUrlQuery& query) {
    QUrl url(websiteOrigin);
    // Replaces any path the origin already has, rather than appending to it.
    url.setPath(path);
    url.setQuery(query);
    return url;
}

void WebsiteLinks::open(const QString& websiteOrigin, const QString& path, const QUrlQuery& query) {
    const QUrl target = url(websiteOrigin, path, query);
    // A URL with only a path can still count as valid, so the host is checked too.
    if (target.isValid() && !target.host().isEmpty()) {
        (void)QDesktopServices::openUrl(target);
    }
}

} // namespace kavex
