// SPDX-License-Identifier: MIT
#include "presentation/shared/ThemedLabel.h"

#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

// Draws plain text in a theme colour and can shorten it to the width it has. The role is a pointer
// to member, resolved at each paint, so the label stores no colour that could go stale. Eliding
// needs its parts to agree: the size hints ask for no width, and shownText cuts the text to
// whatever width the layout gave.
ThemedLabel::ThemedLabel(const QString& text, Role color, QWidget* parent)
    : QLabel(text, parent)
    , _color(color) {
    setTextFormat(Qt::PlainText);
}

void ThemedLabel::setElided(bool elided) {
    _elided = elided;
    setSizePolicy(elided ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                  sizePolicy().verticalPolicy());
    updateGeometry();
    update();
}

QString ThemedLabel::shownText() const {
    if (!_elided) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ThemedLabel::minimumSizeHint() const {
    const QSize hint = QLabel::minimumSizeHint();
    return _elided ? QSize(0, hint.height()) : hint;
}

QSize ThemedLabel::sizeHint() const {
    const QSize hint = QLabel::sizeHint();
    return _elided ? QSize(0, hint.height()) : hint;
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
    const QColor colour = AppTheme::rolesOf(this).*_color;
    // Setting a palette causes another repaint, so it is done only when the colour differs;
    // otherwise each paint would call for the next.
    if (palette().color(QPalette::WindowText) != colour) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, colour);
        setPalette(colours);
    }
    if (!_elided) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace kavex
