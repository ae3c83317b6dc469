// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <QUrlQuery>

namespace kavex {

// Pages of the service's website, opened in the default browser.
class WebsiteLinks {
public:
    [[nodiscard]] static QUrl url(const QString& websiteOrigin, const QString& path,
                                  const QUrlQuery& query = {});
    // Whether the browser opened is not reported: there is nothing the screen could do.
    static void open(const QString& websiteOrigin, const QString& path,
                     const QUrlQuery& query = {});
};

} // namespace kavex
