// SPDX-License-Identifier: MIT
#include "presentation/theme/PortalColorScheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace kavex {
namespace {

// Asks the desktop portal for its colour preference and follows later changes. The constructor
// subscribes and then sends one asynchronous read; both the reply and the change signal pass
// through darkFromValue() and come out as preferenceChanged.
constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";
constexpr char kGroup[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";
// A portal that does not answer at once is not waited for long.
constexpr int kReadTimeoutMs = 2000;
// Variants in variants: more than a few is not the portal's doing.
constexpr int kMaxNesting = 4;

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent)
    : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // Subscribing comes before reading, so a change made while the read is under way is still
    // heard.
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
                SLOT(_onSettingChanged(QString, QString, QDBusVariant)));
    _read();
}

std::optional<bool> PortalColorScheme::darkFromValue(const QVariant& value) {
    QVariant inner = value;
    for (int i = 0; i < kMaxNesting; ++i) {
        // Each round takes off one layer. A uint 1 inside two variants needs two rounds, the third
        // stops at the plain number, and the result is dark. With more than kMaxNesting layers a
        // wrapper is left over and the type check below refuses it.
        if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>()) {
            inner = inner.value<QDBusVariant>().variant();
        } else if (inner.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant unwrapped;
            // A QDBusArgument holds data still in its D-Bus form, so the variant must be streamed
            // out of it before its type can be seen.
            inner.value<QDBusArgument>() >> unwrapped;
            inner = unwrapped.variant();
        } else {
            break;
        }
    }
    // The type is checked before toUInt() because QVariant would also convert other types, such as
    // the string "1".
    if (inner.typeId() != QMetaType::UInt && inner.typeId() != QMetaType::Int) {
        return std::nullopt;
    }
    switch (inner.toUInt()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

void PortalColorScheme::_read() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Read"));
    call << QString::fromLatin1(kGroup) << QString::fromLatin1(kKey);
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kReadTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                // Deletion waits for the event loop, so the watcher can still be read in the lines
                // below.
                finished->deleteLater();
                const QDBusPendingReply<QVariant> reply = *finished;
                if (reply.isError()) {
                    return; // no portal, or one without the setting: the palette decides
                }
                emit preferenceChanged(darkFromValue(reply.value()));
            });
}

void PortalColorScheme::_onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value) {
    // The signal reports changes of other portal settings too, so both group and key must match.
    if (group == QLatin1StringView(kGroup) && key == QLatin1StringView(kKey)) {
        emit preferenceChanged(darkFromValue(value.variant()));
    }
}

} // namespace kavex
