// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

namespace kavex {

enum class RouteKind {
    page,  // swaps the content of its stack
    dialog // stacks a dimmed overlay with a card above what is below it
};

// One entry of the route table. A route with children hosts a nested stack of them.
struct RouteDefinition {
    QString name;
    QString path; // leading slash: top level; empty: none fixed
    RouteKind kind = RouteKind::page;
    bool initial = false; // shown when the parent opens without naming a child
    QList<RouteDefinition> children;

    [[nodiscard]] const RouteDefinition* initialChild() const;
    [[nodiscard]] const RouteDefinition* child(const QString& name) const;
    // Searches this definition's whole subtree, this one included.
    [[nodiscard]] const RouteDefinition* find(const QString& name) const;
};

} // namespace kavex
