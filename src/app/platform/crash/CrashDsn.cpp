// SPDX-License-Identifier: MIT
#include "platform/crash/CrashDsn.h"

namespace kavex {

// Splits a crash-report address into key, project and upload URL, or returns nothing when one of
// them is missing or the scheme is neither HTTP nor HTTPS. The last path segment is the project;
// whatever precedes it stays in front of /api/.
std::optional<CrashDsn> CrashDsn::parse(const QString& dsn) {
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return std::nullopt;
    }
    // For /sub/42/ the project is 42 and the envelope path /sub/api/42/envelope/.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(slash + 1);
    if (project.isEmpty()) {
        return std::nullopt;
    }
    CrashDsn result;
    result.key = url.userName();
    result.projectId = project;
    result.envelopeUrl.setScheme(url.scheme());
    result.envelopeUrl.setHost(url.host());
    // port() is -1 when the address names none, and setPort(-1) leaves it unset.
    result.envelopeUrl.setPort(url.port());
    result.envelopeUrl.setPath(path.left(slash) + QStringLiteral("/api/") + project +
                               QStringLiteral("/envelope/"));
    return result;
}

} // namespace kavex
