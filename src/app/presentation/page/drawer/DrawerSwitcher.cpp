// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/DrawerSwitcher.h"

#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/page/drawer/MacosResizableDrawer.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/page/landing/ControllerProvider.h"

#include <QVBoxLayout>

namespace kavex {

// Fills itself with a single MacosResizableDrawer that holds the drawer content and the page body,
// driven by the MacosDrawerCubit read from the controllers. A MacosDrawerWidget is built only when
// the caller passes no drawer of its own.
DrawerSwitcher::DrawerSwitcher(QWidget* content, ControllerProvider& controllers, QWidget* drawer,
                               QWidget* parent)
    : QWidget(parent)
    , _drawer(
          new MacosResizableDrawer(drawer != nullptr ? drawer : new MacosDrawerWidget(controllers),
                                   content, controllers.read<MacosDrawerCubit>(), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_drawer);
}

} // namespace kavex
