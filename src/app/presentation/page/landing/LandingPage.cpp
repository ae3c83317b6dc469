// SPDX-License-Identifier: MIT
#include "presentation/page/landing/LandingPage.h"

#include "presentation/page/landing/DrawerControlWidget.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"

#include <QVBoxLayout>

namespace kavex {

LandingPage::LandingPage(AppRouter& router, ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , _controllers(registry)
    , _drawerControl(new DrawerControlWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_drawerControl);
    const RouteDefinition* landing = router.find(QString::fromUtf16(LandingRoute::kName));
    _stack = new RouteStack(router, *landing, _drawerControl);
    _drawerControl->setChild(_stack);
}

LandingPage::~LandingPage() {
    // The pages go first, so that no screen still holds a controller that is closed.
    delete _drawerControl;
    _controllers.closeAll();
}

} // namespace kavex
