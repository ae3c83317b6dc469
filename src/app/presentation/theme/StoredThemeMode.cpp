// SPDX-License-Identifier: MIT
#include "presentation/theme/StoredThemeMode.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace kavex {
namespace {

// Converts the appearance mode to and from a small JSON text. Encoding writes a name for each
// mode; decoding returns nothing for text it cannot use and a mode for any JSON object.
Q_LOGGING_CATEGORY(lcTheme, "kavex.theme")

// The stored value is a tiny object; anything far larger is not ours.
constexpr qsizetype kMaxStoredLength = 4096;

} // namespace

// Dark mode gives {"app_theme":"dark"}.
QString encodeStoredThemeMode(AppThemeMode mode) {
    const char* name = mode == AppThemeMode::dark    ? "dark"
                       : mode == AppThemeMode::light ? "light"
                                                     : "system";
    QJsonObject object;
    object.insert(QLatin1StringView("app_theme"), QLatin1StringView(name));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<AppThemeMode> decodeStoredThemeMode(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // The length is checked before the text is copied to UTF-8 and parsed, so an oversized value
    // costs neither.
    if (text->size() > kMaxStoredLength) {
        qCWarning(lcTheme) << "stored theme ignored: longer than" << kMaxStoredLength;
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcTheme) << "stored theme ignored: not a JSON object";
        return std::nullopt;
    }
    const QJsonValue value = document.object().value(QLatin1StringView("app_theme"));
    // The whole JSON value is compared, type and case included. A missing member, a number or
    // "Dark" therefore falls through to system mode.
    if (value == QJsonValue(QLatin1StringView("dark"))) {
        return AppThemeMode::dark;
    }
    if (value == QJsonValue(QLatin1StringView("light"))) {
        return AppThemeMode::light;
    }
    return AppThemeMode::system;
}

} // namespace kavex
