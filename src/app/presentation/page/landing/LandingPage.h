// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/landing/ControllerProvider.h"

#include <QWidget>

namespace kavex {

class AppRouter;
class DrawerControlWidget;
class RouteStack;

// The shell every main screen lives in. It shows nothing of its own: it owns the screens'
// controllers (created on first read, closed when the shell goes) and, inside a
// DrawerControlWidget, the nested stack of the landing route's children.
class LandingPage : public QWidget {
    Q_OBJECT

public:
    LandingPage(AppRouter& router, ServiceRegistry& registry, QWidget* parent = nullptr);
    ~LandingPage() override;

    [[nodiscard]] ControllerProvider& controllers() { return _controllers; }
    [[nodiscard]] RouteStack* nestedStack() const { return _stack; }
    [[nodiscard]] DrawerControlWidget* drawerControl() const { return _drawerControl; }

private:
    ControllerProvider _controllers; // first: the nested pages read it while being built
    DrawerControlWidget* _drawerControl;
    RouteStack* _stack;
};

} // namespace kavex
