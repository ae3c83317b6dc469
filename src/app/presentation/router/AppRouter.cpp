// SPDX-License-Identifier: MIT
#include "presentation/router/AppRouter.h"

#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"

#include <QDebug>
#include <QWidget>

#include <exception>

namespace kavex {

namespace {

QString nameOf(const char16_t* name) {
    return QString::fromUtf16(name);
}

RouteDefinition dialog(const char16_t* name, const char* path) {
    return RouteDefinition{nameOf(name), QString::fromLatin1(path), RouteKind::dialog, false, {}};
}

// Settings is nested under landing, and its three pages under settings, so each level with
// children gets a stack of its own. The root has no name and only holds the top-level list.
RouteDefinition buildTable() {
    RouteDefinition settings = dialog(MacosSettingsModalRoute::kName, "macos_settings_modal_page");
    settings.children = {
        {nameOf(SettingsRoute::kName), {}, RouteKind::page, true, {}},
        {nameOf(SettingsAccountRoute::kName), {}, RouteKind::page, false, {}},
        {nameOf(SettingsShortcutsRoute::kName), {}, RouteKind::page, false, {}},
    };
    RouteDefinition landing{
        nameOf(LandingRoute::kName), QStringLiteral("/landing"), RouteKind::page, true, {}};
    landing.children = {
        dialog(RemoveChatDialogRoute::kName, "remove_chat"),
        dialog(RenameChatDialogRoute::kName, "rename_chat"),
        dialog(LogOutDialogRoute::kName, "log_out"),
        settings,
        {nameOf(MainRoute::kName), QStringLiteral("main"), RouteKind::page, true, {}},
    };
    RouteDefinition root;
    root.children = {landing};
    return root;
}

// The routes that cannot be opened without their argument record.
bool needsArgs(const QString& name) {
    return name == nameOf(RemoveChatDialogRoute::kName) ||
           name == nameOf(RenameChatDialogRoute::kName) ||
           name == nameOf(SettingsAccountRoute::kName);
}

} // namespace

AppRouter::AppRouter()
    : _table(buildTable()) {}

AppRouter::~AppRouter() = default;

RouteStack* AppRouter::rootStack() const {
    return _root;
}

// Searches each top-level route in table order and returns the first match. The pointer leads into
// the router's own table, so it must not outlive the router.
const RouteDefinition* AppRouter::find(const QString& routeName) const {
    for (const RouteDefinition& route : _table.children) {
        if (const RouteDefinition* found = route.find(routeName)) {
            return found;
        }
    }
    return nullptr;
}

// A second factory for the same name replaces the first.
void AppRouter::setPageFactory(const QString& routeName, PageFactory factory) {
    _factories.insert(routeName, std::move(factory));
}

QWidget* AppRouter::buildPage(const PageRouteInfo& route, RouteStack& stack) const {
    QWidget* page = nullptr;
    const auto factory = _factories.constFind(route.name());
    // Only the presence of a record is checked, not its type; argsAs() gives a factory nullptr
    // when the type differs.
    if (needsArgs(route.name()) && !route.hasArgs()) {
        qCritical().noquote() << "Router:" << route.name() << "needs its argument record";
    } else if (factory == _factories.cend()) {
        qCritical().noquote() << "Router: no page is registered for" << route.name();
    } else {
        try {
            page = (*factory)(route, stack);
        } catch (const std::exception& error) {
            qCritical().noquote() << "Router: building" << route.name()
                                  << "failed:" << error.what();
        } catch (...) {
            qCritical().noquote() << "Router: building" << route.name() << "failed";
        }
    }
    // Also covers a factory that returned nullptr, which is not logged. The result is therefore
    // never null, and the substitute has no parent until the caller gives it one.
    return page != nullptr ? page : new QWidget;
}

RouteStack* AppRouter::createRootStack(QWidget* parent) {
    // The pointer is a QPointer, so rootStack() turns null by itself once the widget is destroyed.
    // Another call makes a new stack and tracks that one instead.
    _root = new RouteStack(*this, _table, parent);
    return _root;
}

// Follows the active child stacks down until one has none: with settings open over landing, root
// leads to landing's stack and then to that of settings. Gives nullptr when there is no root
// stack.
RouteStack* AppRouter::activeStack() const {
    RouteStack* stack = _root;
    while (stack != nullptr && stack->activeChildStack() != nullptr) {
        stack = stack->activeChildStack();
    }
    return stack;
}

} // namespace kavex
