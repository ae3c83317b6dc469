// SPDX-License-Identifier: MIT
#include "main/KavexApp.h"

#include "core/ServiceRegistry.h"
#include "main/RegisterPages.h"
#include "main/ToastNotifier.h"
#include "presentation/accessibility/AccessibleFactory.h"
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/theme/AppThemeBuilder.h"

#include <QVBoxLayout>

namespace kavex {

KavexApp::KavexApp(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , _router(*registry.get<AppRouter>())
    , _theme(new AppThemeBuilder(AppThemeMode::light, this))
    , _notifications(new FeedbackNotificationProvider) {
    setWindowTitle(QString::fromUtf16(kTitle));
    if (registry.isRegistered<StoredThemeReader>()) {
        _theme->setStoredThemeReader(*registry.get<StoredThemeReader>());
    }
    if (registry.isRegistered<StoredThemeWriter>()) {
        _theme->setStoredThemeWriter(*registry.get<StoredThemeWriter>());
    }
    // Every window the router fills is one a screen reader can work.
    installAccessibleFactory();
    registerPages(_router, registry);
    FeedbackNotifier::setCurrent(std::make_shared<ToastNotifier>());

    _theme->setContent(_notifications);
    // The root stack goes in after the layer is inside the theme, so every page is built
    // under the palette it will be drawn with.
    _notifications->setContent(_router.createRootStack(_notifications));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_theme);
}

KavexApp::~KavexApp() {
    FeedbackNotifier::setCurrent(nullptr);
}

void KavexApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    window()->setWindowTitle(QString::fromUtf16(kTitle));
}

} // namespace kavex
