// SPDX-License-Identifier: MIT
#include "main/RegisterPages.h"

#include "core/ServiceRegistry.h"
#include "presentation/page/landing/LandingPage.h"
#include "presentation/page/main/MainPage.h"
#include "presentation/page/placeholder/PlaceholderDialogPage.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"

#include <QVBoxLayout>

namespace kavex {

namespace {

QString nameOf(const char16_t* name) {
    return QString::fromUtf16(name);
}

// The settings card: its own nested stack, so its pages swap inside the same frame.
class SettingsContainer : public QWidget {
public:
    explicit SettingsContainer(RouteStack& stack) {
        setParent(&stack); // inside the tree before the nested pages are built
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RouteStack(
            stack.router(), *stack.router().find(nameOf(MacosSettingsModalRoute::kName)), this));
    }
    [[nodiscard]] QSize sizeHint() const override { return PlaceholderDialogPage::kCardSize; }
};

AppRouter::PageFactory placeholder(const QString& title, const QString& text) {
    return [title, text](const PageRouteInfo&, RouteStack&) {
        return new PlaceholderDialogPage(title, text);
    };
}

} // namespace

void registerPages(AppRouter& router, ServiceRegistry& registry) {
    router.setPageFactory(nameOf(LandingRoute::kName),
                          [&router, &registry](const PageRouteInfo&, RouteStack&) {
                              return new LandingPage(router, registry);
                          });
    router.setPageFactory(nameOf(MainRoute::kName), [](const PageRouteInfo&, RouteStack& stack) {
        ControllerProvider* controllers = ControllerProvider::of(&stack);
        if (controllers == nullptr) {
            throw StateError(QStringLiteral("The main page needs the landing shell"));
        }
        return new MainPage(*controllers);
    });
    router.setPageFactory(
        nameOf(MacosSettingsModalRoute::kName),
        [](const PageRouteInfo&, RouteStack& stack) { return new SettingsContainer(stack); });
    router.setPageFactory(
        nameOf(RemoveChatDialogRoute::kName), [](const PageRouteInfo& route, RouteStack&) {
            const auto* args = route.argsAs<RemoveChatDialogRouteArgs>();
            return new PlaceholderDialogPage(QStringLiteral("Удалить чат"), args->chatInfo.name);
        });
    router.setPageFactory(nameOf(RenameChatDialogRoute::kName), [](const PageRouteInfo& route,
                                                                   RouteStack&) {
        const auto* args = route.argsAs<RenameChatDialogRouteArgs>();
        return new PlaceholderDialogPage(QStringLiteral("Переименовать чат"), args->chatInfo.name);
    });
    router.setPageFactory(nameOf(LogOutDialogRoute::kName),
                          placeholder(QStringLiteral("Выход из аккаунта"),
                                      QStringLiteral("Этот диалог скоро появится.")));
    router.setPageFactory(nameOf(SettingsRoute::kName),
                          placeholder(QStringLiteral("Настройки"),
                                      QStringLiteral("Страница настроек скоро появится.")));
    router.setPageFactory(
        nameOf(SettingsAccountRoute::kName), [](const PageRouteInfo& route, RouteStack&) {
            const auto* args = route.argsAs<SettingsAccountRouteArgs>();
            return new PlaceholderDialogPage(QStringLiteral("Аккаунт"),
                                             args->userInfo.email.value_or(QString()));
        });
}

} // namespace kavex
