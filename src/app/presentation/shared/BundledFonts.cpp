// SPDX-License-Identifier: MIT
#include "presentation/shared/BundledFonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QLoggingCategory>

#include <optional>

namespace kavex {
namespace {
Q_LOGGING_CATEGORY(lcFonts, "kavex.fonts")
} // namespace

QStringList registerBundledFonts() {
    static std::optional<QStringList> registered;
    if (registered) {
        return *registered;
    }
    QStringList families;
    QDirIterator files(QStringLiteral(":/kavex/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qCWarning(lcFonts) << "cannot load bundled font" << path;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family)) {
                families.append(family);
            }
        }
    }
    if (families.isEmpty()) {
        qCWarning(lcFonts) << "no bundled fonts: using the system's faces";
    }
    families.sort();
    registered = families;
    return families;
}

} // namespace kavex
