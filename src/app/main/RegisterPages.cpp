// SPDX-License-Identifier: MIT
#include "main/RegisterPages.h"

#include "application/use_case/auth/LogOutUseCase.h"
#include "core/ServiceRegistry.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/page/dialogs/LogOutDialogPage.h"
#include "presentation/page/dialogs/RemoveChatDialogPage.h"
#include "presentation/page/dialogs/RenameChatDialogPage.h"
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

ControllerProvider& controllersOf(const RouteStack& stack) {
    ControllerProvider* controllers = ControllerProvider::of(&stack);
    if (controllers == nullptr) {
        throw StateError(QStringLiteral("This page needs the landing shell"));
    }
    return *controllers;
}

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
        nameOf(RemoveChatDialogRoute::kName), [](const PageRouteInfo& route, RouteStack& stack) {
            ControllerProvider& controllers = controllersOf(stack);
            return new RemoveChatDialogPage(route.argsAs<RemoveChatDialogRouteArgs>()->chatInfo,
                                            controllers.read<HistoryCubit>(),
                                            controllers.read<ChatCubit>());
        });
    router.setPageFactory(
        nameOf(RenameChatDialogRoute::kName), [](const PageRouteInfo& route, RouteStack& stack) {
            return new RenameChatDialogPage(route.argsAs<RenameChatDialogRouteArgs>()->chatInfo,
                                            controllersOf(stack).read<HistoryCubit>());
        });
    router.setPageFactory(nameOf(LogOutDialogRoute::kName),
                          [&registry](const PageRouteInfo&, RouteStack&) {
                              std::shared_ptr<LogOutUseCase> logOut = registry.get<LogOutUseCase>();
                              return new LogOutDialogPage([logOut] {
                                  if (logOut) {
                                      logOut->execute();
                                  }
                              });
                          });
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
