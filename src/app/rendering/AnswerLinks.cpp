// SPDX-License-Identifier: MIT
#include "rendering/AnswerLinks.h"

#include <QDesktopServices>

namespace kavex::rendering {

namespace {

// Links as answers write them: a '|' in a query, a blank, a stray '%' are mended, not refused.
QUrl parsedLink(const QString& target) {
    return QUrl(target.trimmed(), QUrl::TolerantMode);
}

} // namespace

bool isOpenableLink(const QString& target) {
    const QUrl url = parsedLink(target);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openAnswerLink(const QString& target, const UrlOpener& opener) {
    if (!isOpenableLink(target))
        return false;
    const QUrl url = parsedLink(target);
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

} // namespace kavex::rendering
