// SPDX-License-Identifier: MIT
#include "main/RegisterPages.h"

#include "application/env/DeploymentSettings.h"
#include "application/use_case/auth/LogOutUseCase.h"
#include "core/ServiceRegistry.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/dialogs/LogOutDialogPage.h"
#include "presentation/page/dialogs/RemoveChatDialogPage.h"
#include "presentation/page/dialogs/RenameChatDialogPage.h"
#include "presentation/page/landing/LandingPage.h"
#include "presentation/page/main/MainPage.h"
#include "presentation/page/settings/MacosSettingsModalPage.h"
#include "presentation/page/settings/SettingsAccountPage.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/page/settings/SettingsShortcutsPage.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shortcuts/ShortcutDispatcher.h"

namespace kavex {

namespace {

// Ties each route name to a factory that builds its page. A factory receives the route with its
// arguments and the stack it opens on; controllers come from the provider found through that
// stack, services from the registry. LandingPage is the shell that the pages needing controllers
// depend on: without a provider they throw StateError. Services and controllers are looked up when
// a page is built, not at registration.
QString nameOf(const char16_t* name) {
    return QString::fromUtf16(name);
}

// Yields an empty string when the registry returns no settings, so the callers need no null check
// of their own.
QString websiteOrigin(ServiceRegistry& registry) {
    const std::shared_ptr<DeploymentSettings> settings = registry.get<DeploymentSettings>();
    return settings ? settings->websiteOrigin : QString();
}

// Turns a missing provider into a StateError, so that the factories can use the returned reference
// without a check. They use it only while building the page and hand on the single cubits.
ControllerProvider& controllersOf(const RouteStack& stack) {
    ControllerProvider* controllers = ControllerProvider::of(&stack);
    if (controllers == nullptr) {
        throw StateError(QStringLiteral("This page needs the landing shell"));
    }
    return *controllers;
}

} // namespace

// The factories capture router and registry by reference, so both must outlive every later call of
// a factory.
void registerPages(AppRouter& router, ServiceRegistry& registry) {
    router.setPageFactory(nameOf(LandingRoute::kName),
                          [&router, &registry](const PageRouteInfo&, RouteStack&) {
                              auto* shell = new LandingPage(router, registry);
                              // The window's shortcuts reach into every screen of the shell.
                              new ShortcutDispatcher(*shell);
                              return shell;
                          });
    router.setPageFactory(nameOf(MainRoute::kName), [](const PageRouteInfo&, RouteStack& stack) {
        // The same check as in controllersOf(), with a message of its own. MainPage is given the
        // whole provider rather than single cubits.
        ControllerProvider* controllers = ControllerProvider::of(&stack);
        if (controllers == nullptr) {
            throw StateError(QStringLiteral("The main page needs the landing shell"));
        }
        return new MainPage(*controllers);
    });
    router.setPageFactory(
        nameOf(MacosSettingsModalRoute::kName),
        [](const PageRouteInfo&, RouteStack& stack) { return new MacosSettingsModalPage(stack); });
    router.setPageFactory(
        nameOf(RemoveChatDialogRoute::kName), [](const PageRouteInfo& route, RouteStack& stack) {
            ControllerProvider& controllers = controllersOf(stack);
            // The chat comes from the route's arguments, so whoever opens this route must pass
            // RemoveChatDialogRouteArgs.
            return new RemoveChatDialogPage(route.argsAs<RemoveChatDialogRouteArgs>()->chatInfo,
                                            controllers.read<HistoryCubit>(),
                                            controllers.read<ChatCubit>());
        });
    router.setPageFactory(
        nameOf(RenameChatDialogRoute::kName), [](const PageRouteInfo& route, RouteStack& stack) {
            // Renaming is handed the history cubit alone, while the removal above also gets the
            // chat cubit.
            return new RenameChatDialogPage(route.argsAs<RenameChatDialogRouteArgs>()->chatInfo,
                                            controllersOf(stack).read<HistoryCubit>());
        });
    router.setPageFactory(nameOf(LogOutDialogRoute::kName),
                          [&registry](const PageRouteInfo&, RouteStack&) {
                              // Resolved each time the dialog is built. The callback holds its own
                              // shared pointer, so the use case lives at least as long as the
                              // callback.
                              std::shared_ptr<LogOutUseCase> logOut = registry.get<LogOutUseCase>();
                              return new LogOutDialogPage([logOut] {
                                  // Without a use case the callback does nothing, and the dialog
                                  // can still be shown.
                                  if (logOut) {
                                      logOut->execute();
                                  }
                              });
                          });
    router.setPageFactory(
        nameOf(SettingsRoute::kName), [&registry](const PageRouteInfo&, RouteStack& stack) {
            ControllerProvider& controllers = controllersOf(stack);
            // Missing deployment settings give the page an empty origin; a missing provider stops
            // it from being built.
            return new SettingsPage(controllers.read<UserCubit>(), controllers.read<ConfigCubit>(),
                                    controllers.read<OAuthCubit>(), websiteOrigin(registry));
        });
    router.setPageFactory(
        nameOf(SettingsAccountRoute::kName), [&registry](const PageRouteInfo& route, RouteStack&) {
            // The user comes with the route's arguments and not from UserCubit, so this page needs
            // no provider on the stack.
            return new SettingsAccountPage(route.argsAs<SettingsAccountRouteArgs>()->userInfo,
                                           websiteOrigin(registry));
        });
    router.setPageFactory(
        nameOf(SettingsShortcutsRoute::kName),
        [](const PageRouteInfo&, RouteStack&) { return new SettingsShortcutsPage; });
}

} // namespace kavex
