// SPDX-License-Identifier: MIT
#include "platform/imageio/ImageUrlRule.h"

#include <QHostAddress>

namespace kavex::imageio {

bool isAllowedImageUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    if (url.scheme() != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Only numeric addresses parse here and no name is looked up, so any other host name gives a
    // null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace kavex::imageio
