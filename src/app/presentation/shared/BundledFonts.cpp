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
    QStringList paths;
    QDirIterator files(QStringLiteral(":/kavex/fonts"), {QStringLiteral("*.ttf")}, QDir::Files);
    while (files.hasNext()) {
        paths.append(files.next());
    }
    const QStringList families = registerFontFiles(paths);
    if (families.isEmpty()) {
        qCWarning(lcFonts) << "no bundled fonts: using the system's faces";
    }
    registered = families;
    return families;
}

QStringList registerFontFiles(const QStringList& paths) {
    QStringList families;
    for (const QString& path : paths) {
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            qCWarning(lcFonts).noquote() << "cannot load font" << path;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family)) {
                families.append(family);
            }
        }
    }
    families.sort();
    return families;
}

} // namespace kavex
