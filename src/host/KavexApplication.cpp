// SPDX-License-Identifier: MIT
#include "KavexApplication.h"

#include <QDebug>
#include <QFileOpenEvent>

#include <exception>

namespace kavex {

KavexApplication::KavexApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Kavex"));
    setOrganizationName(QStringLiteral("Kavex"));
    setDesktopFileName(QStringLiteral("kavex"));
    // Closing the window leaves the process running; Ctrl+Q ends it.
    setQuitOnLastWindowClosed(false);
}

bool KavexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        qCritical().noquote() << "Unhandled error in an event handler:" << error.what();
    } catch (...) {
        qCritical().noquote() << "Unhandled error in an event handler";
    }
    return false;
}

bool KavexApplication::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FileOpen: {
        // macOS delivers kavex:// links opened with the application this way.
        const auto* open = static_cast<QFileOpenEvent*>(event);
        const QString link = open->url().isEmpty() ? open->file() : open->url().toString();
        if (!link.isEmpty()) {
            emit linkOpened(link);
        }
        return true;
    }
#ifdef Q_OS_MACOS
    case QEvent::ApplicationActivate:
        // A click on the Dock icon while the window is closed shows it again.
        emit reopenRequested();
        break;
#endif
    default:
        break;
    }
    return QApplication::event(event);
}

} // namespace kavex
