// SPDX-License-Identifier: MIT
#include "DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kavex {

namespace {

QString entryText(const QString& executable) {
    QFile templateFile(QStringLiteral(":/kavex/host/kavex.desktop.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(templateFile.readAll());
    // Exec quoting: a path with spaces goes in double quotes, with quotes escaped.
    QString quoted = executable;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1String("@KAVEX_EXEC@"), QLatin1Char('"') + quoted + QLatin1Char('"'));
    return text;
}

} // namespace

QString installDesktopEntry(const QString& executable) {
    const QString text = entryText(executable);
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
    // Both tools are optional: without them the entry still registers at the next login.
    QProcess::execute(QStringLiteral("update-desktop-database"), {folder});
    QProcess::execute(QStringLiteral("xdg-mime"),
                      {QStringLiteral("default"), QStringLiteral("kavex.desktop"),
                       QStringLiteral("x-scheme-handler/kavex")});
    return {};
}

} // namespace kavex
