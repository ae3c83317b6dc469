// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

class ControllerProvider;
class DrawerSwitcher;
class MacosChatAppbar;

// The page behind the main route: the drawer beside the chat area, whose column holds the
// title bar and the chat screen (greeting, conversation, composer).
class MainPage : public QWidget {
    Q_OBJECT

public:
    explicit MainPage(ControllerProvider& controllers, QWidget* parent = nullptr);

    [[nodiscard]] DrawerSwitcher* drawerSwitcher() const { return _switcher; }
    [[nodiscard]] MacosChatAppbar* appbar() const { return _appbar; }

private:
    DrawerSwitcher* _switcher;
    MacosChatAppbar* _appbar;
};

} // namespace kavex
