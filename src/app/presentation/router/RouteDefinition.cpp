// SPDX-License-Identifier: MIT
#include "presentation/router/RouteDefinition.h"

namespace kavex {

// Looks routes up by name in a tree of definitions. Two of the searches stop at direct children,
// while find() goes depth first through the whole subtree; the first match wins and no match gives
// null. The pointers returned lead into the tree's own lists, so they hold only while those stay
// unchanged.
const RouteDefinition* RouteDefinition::initialChild() const {
    for (const RouteDefinition& route : children) {
        if (route.initial) {
            return &route;
        }
    }
    return nullptr;
}

const RouteDefinition* RouteDefinition::child(const QString& childName) const {
    for (const RouteDefinition& route : children) {
        if (route.name == childName) {
            return &route;
        }
    }
    return nullptr;
}

const RouteDefinition* RouteDefinition::find(const QString& routeName) const {
    if (name == routeName) {
        return this;
    }
    for (const RouteDefinition& route : children) {
        if (const RouteDefinition* found = route.find(routeName)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace kavex
