// SPDX-License-Identifier: MIT
#include "app/UserIdentity.h"

#include "app/Ids.h"

#include <QCryptographicHash>

namespace kavex::server {

namespace {

const QString kTemporaryPrefix = QStringLiteral("temp-user-c");
constexpr qsizetype kMaxIdLength = 64;
// Last-seen times are kept to the minute: no write on every request.
constexpr qint64 kSeenResolutionSeconds = 60;

} // namespace

bool UserIdentity::isTemporaryId(const QString& id) {
    if (!id.startsWith(kTemporaryPrefix) || id.size() == kTemporaryPrefix.size() ||
        id.size() > kMaxIdLength) {
        return false;
    }
    for (qsizetype i = kTemporaryPrefix.size(); i < id.size(); ++i) {
        const QChar c = id.at(i);
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) {
            return false;
        }
    }
    return true;
}

QByteArray UserIdentity::keyDigest(const QString& key) {
    return QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Sha256);
}

std::optional<QString> UserIdentity::resolve(const QString& clientId) {
    if (isTemporaryId(clientId)) {
        return clientId;
    }
    if (!ids::isValidUserId(clientId)) {
        return std::nullopt;
    }
    const std::optional<DeviceRecord> device = _accounts.deviceByKey(keyDigest(clientId));
    // A browser's session key opens the website only, never the app's endpoints.
    if (!device || device->kind != QLatin1String("app")) {
        return std::nullopt;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (device->lastSeenAt.secsTo(now) >= kSeenResolutionSeconds) {
        _accounts.touchDevice(device->id, now);
    }
    return device->accountId;
}

QString UserIdentity::signIn(const QString& accountId, const QString& kind) {
    const QString key = ids::random128();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    _accounts.addDevice({ids::random128(), accountId, kind, now, now}, keyDigest(key));
    return key;
}

} // namespace kavex::server
