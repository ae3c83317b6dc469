// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/DrawerPane.h"

#include <QResizeEvent>

namespace kavex {

// Adopts the content widget and refits it on each resize: a pane 100 wide keeps it 250 wide, a
// pane 300 wide stretches it to 300.
DrawerPane::DrawerPane(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , _content(content) {
    if (_content) {
        _content->setParent(this);
    }
}

void DrawerPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_content) {
        _content->setGeometry(0, 0, std::max(kContentMinimumWidth, width()), height());
    }
}

} // namespace kavex
