// SPDX-License-Identifier: MIT
#include "presentation/shared/TabOrder.h"

#include <QList>
#include <QWidget>

namespace kavex {
namespace {

// The widgets that take focus among the widget and the ones inside it, in the order the
// focus chain holds them from the widget on.
QList<QWidget*> focusableIn(QWidget* root) {
    QList<QWidget*> chain;
    QWidget* w = root;
    do {
        if (w->focusPolicy() != Qt::NoFocus) {
            chain << w;
        }
        w = w->nextInFocusChain();
    } while (w != root && root->isAncestorOf(w));
    return chain;
}

bool inSameWindow(QWidget* anchor, QWidget* group) {
    return anchor != nullptr && group != nullptr && anchor->window() == group->window();
}

// setTabOrder passes over widgets that take no focus, so only those that do are moved.
void chainAfter(QWidget* previous, QWidget* group) {
    for (QWidget* w : focusableIn(group)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace

void placeInTabOrderAfter(QWidget* anchor, QWidget* group) {
    if (!inSameWindow(anchor, group)) {
        return;
    }
    const QList<QWidget*> before = focusableIn(anchor);
    if (before.isEmpty()) {
        return;
    }
    chainAfter(before.last(), group);
}

void placeInTabOrderBefore(QWidget* anchor, QWidget* group) {
    if (!inSameWindow(anchor, group)) {
        return;
    }
    const QList<QWidget*> inAnchor = focusableIn(anchor);
    if (inAnchor.isEmpty()) {
        return;
    }
    // The control Tab reaches the anchor from, outside both.
    QWidget* previous = inAnchor.first()->previousInFocusChain();
    while (previous != inAnchor.first() &&
           (previous->focusPolicy() == Qt::NoFocus || anchor->isAncestorOf(previous) ||
            previous == group || group->isAncestorOf(previous))) {
        previous = previous->previousInFocusChain();
    }
    if (previous == inAnchor.first()) {
        return; // nothing else takes focus
    }
    chainAfter(previous, group);
}

} // namespace kavex
