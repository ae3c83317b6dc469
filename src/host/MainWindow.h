// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>

namespace kavex {

// The one main window. Closing it (the window button or Ctrl+W, Cmd+W on macOS) only hides
// it: the process keeps running, and a later launch or a Dock click shows it again.
// Ctrl+Q quits. Key presses that no control took end here and are dropped without a sound.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize kStartSize{1100, 720};

    explicit MainWindow(QWidget* parent = nullptr);

    // Shows the window, out of the minimised state, raised and focused where the window
    // system allows a program to do that.
    void bringToFront();

signals:
    // The first frame of the window has been painted.
    void firstFramePainted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _painted = false;
};

} // namespace kavex
