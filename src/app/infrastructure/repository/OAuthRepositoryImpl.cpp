// SPDX-License-Identifier: MIT
#include "infrastructure/repository/OAuthRepositoryImpl.h"

#include "core/TransformStream.h"

#include <QRegularExpression>

namespace kavex {

// Turns incoming deep links into a stream of user ids, skipping links that carry none. An id ends
// at the first character other than an ASCII letter or digit: "userId=ab12&x=1" gives "ab12",
// while "userId=" alone gives nothing.
std::optional<QString> OAuthRepositoryImpl::extractUserId(const QString& link) {
    static const QRegularExpression pattern(QStringLiteral("userId=([a-zA-Z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(link);
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

Stream<QString> OAuthRepositoryImpl::userIdStream() {
    return transformStream<QString, QString>(
        _listener.links(),
        [](const QString& link, const std::function<void(const QString&)>& push) {
            if (auto id = extractUserId(link)) {
                push(*id);
            }
        });
}

} // namespace kavex
