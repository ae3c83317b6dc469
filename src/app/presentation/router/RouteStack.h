// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/router/PageRouteInfo.h"
#include "presentation/router/RouteDefinition.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace kavex {

class AppRouter;

// One stack of routes, drawn as a widget: every entry fills the stack's area, a page entry
// hides everything below it and a dialog entry lays its dimmed overlay over what is below.
// A route with children hosts its own nested RouteStack inside its page.
class RouteStack : public QWidget {
    Q_OBJECT

public:
    // Opens `owner`'s initial child at once, so pass the parent: the initial page is built
    // inside the widget tree and can find what its ancestors provide.
    RouteStack(AppRouter& router, const RouteDefinition& owner, QWidget* parent);
    ~RouteStack() override;

    // The nearest stack at or above the widget.
    [[nodiscard]] static RouteStack* of(const QWidget* widget);
    [[nodiscard]] RouteStack* parentStack() const;
    // The nested stack inside this stack's top entry, if there is one.
    [[nodiscard]] RouteStack* activeChildStack() const;
    [[nodiscard]] AppRouter& router() const { return _router; }

    // Opens the route here when it is one of this stack's children, else asks the stacks
    // above. An unknown route is reported and ignored.
    void push(const PageRouteInfo& route);
    // Pops this stack's top entry when there is more than one; otherwise asks the stack above
    // (so the first page of a nested stack closes its container). False when nothing popped.
    bool maybePop();
    [[nodiscard]] bool canPop() const { return _entries.size() > 1; }
    // Pops until the top entry has the path. When no entry here has it, the stack above does
    // the popping (closing this stack's container on the way).
    void popUntil(const QString& path);

    [[nodiscard]] int depth() const { return int(_entries.size()); }
    // Route names from the bottom of the stack to its top.
    [[nodiscard]] QStringList routeNames() const;
    [[nodiscard]] QString topRouteName() const;
    // The page component of the top entry (inside its overlay for a dialog).
    [[nodiscard]] QWidget* topPage() const;
    [[nodiscard]] QWidget* topEntryWidget() const;

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        const RouteDefinition* definition;
        QPointer<QWidget> page;
        QPointer<QWidget> widget; // the page itself, or its dialog overlay
    };

    void _open(const RouteDefinition& definition, const PageRouteInfo& route);
    void _popTop();
    void _updateVisibility();

    AppRouter& _router;
    const RouteDefinition& _owner;
    QList<Entry> _entries;
};

} // namespace kavex
