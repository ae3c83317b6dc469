// SPDX-License-Identifier: MIT
#include "DesktopEntry.h"

#include "presentation/shared/SvgIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kavex {

namespace {

// Registers the application with a Linux desktop for the current user. installDesktopEntry() fills
// the built-in template through entryText(), writes it to the applications folder, has
// installIcons() write the logo in each size, and finally runs the desktop's own tools. Errors
// come back as text, and the first one ends the work; files written before it stay in place.
QString entryText(const QString& executable) {
    QFile templateFile(QStringLiteral(":/kavex/host/kavex.desktop.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(templateFile.readAll());
    // Exec quoting: a path with spaces goes in double quotes, with quotes escaped.
    QString quoted = executable;
    // Backslashes go first; otherwise those added for the quotes would be doubled too. A path a"b
    // becomes a\"b.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1String("@KAVEX_EXEC@"), QLatin1Char('"') + quoted + QLatin1Char('"'));
    return text;
}

// The sizes desktops look up for an application icon.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

} // namespace

QString installIcons(const QString& dataFolder, const QImage& logo) {
    if (logo.isNull()) {
        return QStringLiteral("the logo is missing from the build");
    }
    for (const int size : kIconSizes) {
        // arg() fills both places of %1, so 48 gives icons/hicolor/48x48/apps.
        const QString folder =
            QDir(dataFolder).filePath(QStringLiteral("icons/hicolor/%1x%1/apps").arg(size));
        if (!QDir().mkpath(folder)) {
            return QStringLiteral("cannot create %1").arg(folder);
        }
        // A logo that is not square keeps its shape and fits inside the size: 200 by 100 becomes
        // 16 by 8 at size 16.
        const QImage scaled =
            logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QSaveFile file(QDir(folder).filePath(QStringLiteral("kavex.png")));
        // The PNG is written into the QSaveFile, so an existing icon is replaced only once the new
        // one is complete.
        if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, "PNG") || !file.commit()) {
            return QStringLiteral("cannot write %1").arg(file.fileName());
        }
    }
    return {};
}

QString installDesktopEntry(const QString& executable) {
    const QString text = entryText(executable);
    // Empty text stands for a template that could not be opened, and nothing has been written yet.
    if (text.isEmpty()) {
        return QStringLiteral("the desktop entry template is missing from the build");
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return QStringLiteral("no applications folder to write to");
    }
    QSaveFile file(QDir(folder).filePath(QStringLiteral("kavex.desktop")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        return QStringLiteral("cannot write %1").arg(file.fileName());
    }
    // The entry names the icon "kavex": it goes where the desktop looks for it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return QStringLiteral("no data folder to put the icon in");
    }
    const QImage logo(QString::fromLatin1(kAppLogoResource));
    // The entry is already committed at this point; an icon error is still returned and skips the
    // two tools below.
    if (QString error = installIcons(data, logo); !error.isEmpty()) {
        return error;
    }
    // Both tools are optional: without them the entry still registers at the next login.
    QProcess::execute(QStringLiteral("update-desktop-database"), {folder});
    QProcess::execute(QStringLiteral("xdg-mime"),
                      {QStringLiteral("default"), QStringLiteral("kavex.desktop"),
                       QStringLiteral("x-scheme-handler/kavex")});
    return {};
}

} // namespace kavex
