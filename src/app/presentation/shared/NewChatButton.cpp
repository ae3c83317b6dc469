// SPDX-License-Identifier: MIT
#include "presentation/shared/NewChatButton.h"

#include "presentation/shared/IconView.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace kavex {

// Shows an icon that runs a callback when tapped. The icon child lets mouse events through, so
// they arrive at this widget, and a left release goes through the same trigger() that outside
// callers use.
NewChatButton::NewChatButton(std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , _action(std::move(action)) {
    setAccessibleName(QStringLiteral("Новый чат"));
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new IconView(QStringLiteral("new-chat"), QSize(kIconSize, kIconSize));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
}

void NewChatButton::trigger() {
    // Calling an empty std::function throws, so a button made without an action does nothing.
    if (_action) {
        _action();
    }
}

void NewChatButton::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the icon cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        trigger();
    }
}

} // namespace kavex
