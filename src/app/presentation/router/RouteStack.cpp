// SPDX-License-Identifier: MIT
#include "presentation/router/RouteStack.h"

#include "presentation/router/AppRouter.h"
#include "presentation/router/DialogRoute.h"

#include <QDebug>

namespace kavex {

// Keeps a list of open routes and shows them as child widgets. _open() has the router build a
// page, wraps a dialog's page in an overlay and appends the entry; _popTop() takes the last one
// off. Both then run _updateVisibility() and emit stackChanged(). Requests this stack cannot meet
// climb through parentStack() to the stacks around it. Entries and _owner refer into the route
// table, which must outlive the stack unmoved.
RouteStack::RouteStack(AppRouter& router, const RouteDefinition& owner, QWidget* parent)
    : QWidget(parent)
    , _router(router)
    , _owner(owner) {
    if (const RouteDefinition* initial = owner.initialChild()) {
        _open(*initial, PageRouteInfo(initial->name));
    }
}

RouteStack::~RouteStack() = default;

RouteStack* RouteStack::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<RouteStack*>(const_cast<QWidget*>(w))) {
            return stack;
        }
    }
    return nullptr;
}

// Starts at the parent, because of(this) would find this stack itself.
RouteStack* RouteStack::parentStack() const {
    return parentWidget() != nullptr ? of(parentWidget()) : nullptr;
}

RouteStack* RouteStack::activeChildStack() const {
    QWidget* top = topEntryWidget();
    if (top == nullptr) {
        return nullptr;
    }
    // The search is recursive and also returns stacks nested deeper, so the parentStack() test
    // keeps the one directly under this stack.
    const QList<RouteStack*> nested = top->findChildren<RouteStack*>();
    for (RouteStack* stack : nested) {
        if (stack->parentStack() == this) {
            return stack;
        }
    }
    return nullptr;
}

// Only direct children of _owner are opened here. The request travels upwards only, so a route
// that belongs to a stack nested further down is not found from here.
void RouteStack::push(const PageRouteInfo& route) {
    if (const RouteDefinition* definition = _owner.child(route.name())) {
        _open(*definition, route);
    } else if (RouteStack* above = parentStack()) {
        above->push(route);
    } else {
        qWarning().noquote() << "Router: no stack opens the route" << route.name();
    }
}

bool RouteStack::maybePop() {
    if (canPop()) {
        _popTop();
        return true;
    }
    RouteStack* above = parentStack();
    return above != nullptr && above->maybePop();
}

void RouteStack::popUntil(const QString& path) {
    // The search comes before any pop, so a path that no stack on the way up holds leaves all
    // entries in place.
    const bool here = std::any_of(_entries.cbegin(), _entries.cend(), [&](const Entry& entry) {
        return entry.definition->path == path;
    });
    if (!here) {
        if (RouteStack* above = parentStack()) {
            above->popUntil(path);
        }
        return;
    }
    // Stops at the topmost match: with paths a, b, c and a wanted, c goes first, then b. The first
    // entry is never popped here.
    while (canPop() && _entries.last().definition->path != path) {
        _popTop();
    }
}

QStringList RouteStack::routeNames() const {
    QStringList names;
    for (const Entry& entry : _entries) {
        names << entry.definition->name;
    }
    return names;
}

QString RouteStack::topRouteName() const {
    return _entries.isEmpty() ? QString() : _entries.last().definition->name;
}

QWidget* RouteStack::topPage() const {
    return _entries.isEmpty() ? nullptr : _entries.last().page.data();
}

QWidget* RouteStack::topEntryWidget() const {
    return _entries.isEmpty() ? nullptr : _entries.last().widget.data();
}

void RouteStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the entries, so their size is set by hand. Hidden ones are included, so
    // that a page has the right size when it is uncovered.
    for (const Entry& entry : std::as_const(_entries)) {
        if (entry.widget) {
            entry.widget->setGeometry(rect());
        }
    }
}

void RouteStack::_open(const RouteDefinition& definition, const PageRouteInfo& route) {
    QWidget* page = _router.buildPage(route, *this);
    QWidget* widget = page;
    if (definition.kind == RouteKind::dialog) {
        auto* overlay = new DialogRoute(page, this);
        connect(overlay, &DialogRoute::barrierTapped, this, [this, overlay] {
            // An overlay that is fading out has already left _entries. Without this test a second
            // tap on it would pop the entry below.
            if (topEntryWidget() == overlay) {
                _popTop();
            }
        });
        widget = overlay;
    } else {
        // Reparenting leaves the page hidden; _updateVisibility() shows it once its geometry is
        // set and its entry is in the list.
        page->setParent(this);
    }
    widget->setGeometry(rect());
    _entries.append(Entry{&definition, page, widget});
    _updateVisibility();
    if (auto* overlay = qobject_cast<DialogRoute*>(widget)) {
        overlay->playEnter();
    }
    emit stackChanged();
}

void RouteStack::_popTop() {
    // The entry leaves the list first, so that _updateVisibility() works out what is uncovered
    // without it. takeLast() needs a non-empty list, which each caller has checked.
    const Entry entry = _entries.takeLast();
    if (auto* overlay = qobject_cast<DialogRoute*>(entry.widget.data())) {
        overlay->playExitAndDelete();
    } else if (entry.widget) {
        // Hidden at once but deleted from the event loop, since the pop may have been asked for by
        // a handler of this very page.
        entry.widget->hide();
        entry.widget->deleteLater();
    }
    _updateVisibility();
    emit stackChanged();
}

void RouteStack::_updateVisibility() {
    // Everything from the topmost page up is visible; raising bottom first keeps the order.
    qsizetype firstVisible = 0;
    // For page, page, dialog, dialog this gives 1: the first page is hidden and the other three
    // entries show. With no page in the list it stays 0 and everything shows.
    for (qsizetype i = _entries.size() - 1; i >= 0; --i) {
        if (_entries[i].definition->kind == RouteKind::page) {
            firstVisible = i;
            break;
        }
    }
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (QWidget* widget = _entries[i].widget) {
            widget->setVisible(i >= firstVisible);
            if (i >= firstVisible) {
                widget->raise();
            }
        }
    }
    // A dialog that is fading out stays above what it uncovers until it is gone.
    const auto overlays = findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly);
    for (DialogRoute* overlay : overlays) {
        if (overlay->isExiting()) {
            overlay->raise();
        }
    }
}

} // namespace kavex
