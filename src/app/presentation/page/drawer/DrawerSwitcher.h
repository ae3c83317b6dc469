// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

class ControllerProvider;
class MacosResizableDrawer;

// Lays out the main page: the history drawer beside the page's whole body.
class DrawerSwitcher : public QWidget {
    Q_OBJECT

public:
    // `drawer` is the history drawer's content; nullptr puts the history there.
    DrawerSwitcher(QWidget* content, ControllerProvider& controllers, QWidget* drawer = nullptr,
                   QWidget* parent = nullptr);

    [[nodiscard]] MacosResizableDrawer* resizableDrawer() const { return _drawer; }

private:
    MacosResizableDrawer* _drawer;
};

} // namespace kavex
