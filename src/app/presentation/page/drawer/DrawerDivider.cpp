// SPDX-License-Identifier: MIT
#include "presentation/page/drawer/DrawerDivider.h"

#include "presentation/page/drawer/MacosResizableDrawer.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

DrawerSplitter::DrawerSplitter(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(MacosResizableDrawer::kDividerWidth);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
}

QSplitterHandle* DrawerSplitter::createHandle() {
    auto* handle = new DrawerDivider(orientation(), this);
    handle->setAccessibleName(QStringLiteral("Граница боковой панели"));
    return handle;
}

void DrawerDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the contents rectangle is ours to paint; the margins are the wider grab area.
    painter.fillRect(contentsRect(), AppTheme::rolesOf(this).divider);
}

} // namespace kavex
