// SPDX-License-Identifier: MIT
#include "presentation/shared/BundledFonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QResource>

namespace kavex {
namespace {
Q_LOGGING_CATEGORY(lcFonts, "kavex.fonts")

// A font compiled in uncompressed is handed to the database where it lies: read as a file, each
// face would be copied to the heap and kept there for the life of the process.
int addFontFile(const QString& path) {
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
        resource.data() != nullptr && resource.size() > 0) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    }
    return QFontDatabase::addApplicationFont(path);
}

// The start of the monospace family's file names, as cmake/KavexFonts.cmake writes them.
constexpr QLatin1StringView kMonospaceFilePrefix("RobotoMono");

// The bundled font files of the monospace family, or (monospace false) of every other family.
QStringList bundledFontFiles(bool monospace) {
    QStringList paths;
    // The suffix by hand: a name filter is a wildcard compiled into a regular expression, the
    // only one start-up would build, and the engine's code and JIT then stay resident.
    QDirIterator files(QStringLiteral(":/kavex/fonts"), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        const bool isMonospace = files.fileName().startsWith(kMonospaceFilePrefix);
        if (path.endsWith(QLatin1StringView(".ttf"), Qt::CaseInsensitive) &&
            isMonospace == monospace) {
            paths.append(path);
        }
    }
    return paths;
}

} // namespace

QStringList registerBundledTextFonts() {
    // Once, whichever thread asks first; the others wait for its answer.
    static const QStringList registered = [] {
        const QStringList families = registerFontFiles(bundledFontFiles(false));
        if (families.isEmpty()) {
            qCWarning(lcFonts) << "no bundled fonts: using the system's faces";
        }
        return families;
    }();
    return registered;
}

QStringList registerBundledMonospaceFonts() {
    static const QStringList registered = registerFontFiles(bundledFontFiles(true));
    return registered;
}

QStringList registerBundledFonts() {
    QStringList families = registerBundledTextFonts() + registerBundledMonospaceFonts();
    families.sort();
    return families;
}

QStringList registerFontFiles(const QStringList& paths) {
    QStringList families;
    for (const QString& path : paths) {
        const int id = addFontFile(path);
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
