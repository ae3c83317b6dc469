// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

class ControllerProvider;
class DrawerSwitcher;
class MacosChatAppbar;

// The page behind the main route: the drawer beside the chat area, whose column holds the
// title bar and, for now, the greeting. The conversation and the composer come next.
class MainPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kConversationMaxWidth = 800;

    explicit MainPage(ControllerProvider& controllers, QWidget* parent = nullptr);

    [[nodiscard]] DrawerSwitcher* drawerSwitcher() const { return _switcher; }
    [[nodiscard]] MacosChatAppbar* appbar() const { return _appbar; }

private:
    DrawerSwitcher* _switcher;
    MacosChatAppbar* _appbar;
};

} // namespace kavex
