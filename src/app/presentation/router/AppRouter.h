// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/router/PageRouteInfo.h"
#include "presentation/router/RouteDefinition.h"

#include <QHash>
#include <QPointer>

#include <functional>

class QWidget;

namespace kavex {

class RouteStack;

// The route table and the page factories; one for the process, registered in the service
// registry. The stacks themselves are widgets (RouteStack): the root one, and one nested
// stack for each route that has children.
class AppRouter {
public:
    // Builds the page of a route; `stack` is where it will live, already inside the window's
    // widget tree, so a factory can find what its ancestors provide.
    using PageFactory = std::function<QWidget*(const PageRouteInfo& route, RouteStack& stack)>;

    AppRouter();
    ~AppRouter();

    // The top-level routes, in table order, each with its children.
    [[nodiscard]] const QList<RouteDefinition>& routes() const { return _table.children; }
    // A definition anywhere in the table, or nullptr.
    [[nodiscard]] const RouteDefinition* find(const QString& routeName) const;

    void setPageFactory(const QString& routeName, PageFactory factory);

    // The page for a route. A missing factory, a missing argument record or a factory that
    // throws all give an empty page and an error on the console, never a broken window.
    [[nodiscard]] QWidget* buildPage(const PageRouteInfo& route, RouteStack& stack) const;

    // The root stack, opened on the initial top-level route (LandingRoute).
    RouteStack* createRootStack(QWidget* parent);
    [[nodiscard]] RouteStack* rootStack() const;
    // The deepest stack on screen: where a route pushed from outside every screen lands.
    [[nodiscard]] RouteStack* activeStack() const;

private:
    RouteDefinition _table; // a nameless root whose children are the top-level routes
    QHash<QString, PageFactory> _factories;
    QPointer<RouteStack> _root;
};

} // namespace kavex
