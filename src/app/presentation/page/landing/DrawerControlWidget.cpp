// SPDX-License-Identifier: MIT
#include "presentation/page/landing/DrawerControlWidget.h"

#include <QApplication>
#include <QVBoxLayout>

namespace kavex {

// Wraps a single child without margins and keeps the drawer's shown flag. Widgets below find it
// through of(), which starts at the widget itself and walks up; a real change of the flag clears
// the keyboard focus and is then signalled.
DrawerControlWidget::DrawerControlWidget(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

DrawerControlWidget* DrawerControlWidget::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* control = qobject_cast<DrawerControlWidget*>(const_cast<QWidget*>(w))) {
            return control;
        }
    }
    return nullptr;
}

void DrawerControlWidget::setChild(QWidget* child) {
    if (_child == child) {
        return;
    }
    // The previous child is destroyed, not handed back. If it was already deleted elsewhere, the
    // QPointer is null and this does nothing.
    delete _child;
    _child = child;
    if (child != nullptr) {
        layout()->addWidget(child);
    }
}

void DrawerControlWidget::_setDrawerShown(bool shown) {
    if (_drawerShown == shown) {
        return;
    }
    // Set before the signal, so that handlers asking isDrawerShown() get the new value.
    _drawerShown = shown;
    // A desktop has no haptic engine to tap; the focus still leaves the field.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    emit drawerShownChanged(shown);
}

} // namespace kavex
