// SPDX-License-Identifier: MIT
#include "presentation/shared/IconView.h"

#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

// Paints a named icon into a widget of fixed size, asking for its colour at every paint, so a
// repaint after a palette change picks up the new tint.
IconView::IconView(const QString& name, const QSize& size, Tint tint, QWidget* parent)
    : QWidget(parent)
    , _name(name)
    , _size(size)
    , _tint(std::move(tint)) {
    setFixedSize(size);
}

QColor IconView::tintColor() const {
    const AppThemeData& colors = AppTheme::colorsOf(this);
    // An empty function means no custom tint.
    return _tint ? _tint(colors) : colors.textIconprimary;
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SvgIcon::paint(painter, _name, QRectF(rect()), tintColor());
}

} // namespace kavex
