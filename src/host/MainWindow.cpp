// SPDX-License-Identifier: MIT
#include "MainWindow.h"

#include "presentation/shared/KeyboardShortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace kavex {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    resize(kStartSize);
    // Qt::CTRL is the Command key on macOS, so these are Cmd+W and Cmd+Q there.
    auto* closeWindow =
        new QShortcut(KeyboardShortcuts::sequence(ShortcutAction::closeWindow), this);
    closeWindow->setContext(Qt::ApplicationShortcut);
    connect(closeWindow, &QShortcut::activated, this, &QWidget::close);
    auto* quit = new QShortcut(KeyboardShortcuts::sequence(ShortcutAction::quit), this);
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, qApp, &QApplication::quit, Qt::QueuedConnection);
    installEventFilter(this);
}

void MainWindow::bringToFront() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Nothing below wanted it; taking it here keeps it from the platform's alert sound.
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Paint && !_painted) {
        _painted = true;
        // Queued, so that the frame is finished when listeners hear of it.
        QMetaObject::invokeMethod(this, &MainWindow::firstFramePainted, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace kavex
