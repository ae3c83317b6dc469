// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kavex {

// A crash-report address as such services hand them out, `https://KEY@host/PROJECT`,
// and where its reports go: `https://host/api/PROJECT/envelope/`, with the key in the
// authentication header rather than in the address.
struct CrashDsn {
    QString key;
    QString projectId;
    QUrl envelopeUrl;

    // Nothing for an empty or unusable address.
    [[nodiscard]] static std::optional<CrashDsn> parse(const QString& dsn);
};

} // namespace kavex
