// SPDX-License-Identifier: MIT
#include "presentation/page/chat/ScrollDownButton.h"

#include "presentation/page/chat/ChatStyle.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kavex {

using namespace chat_style;

// Shows and hides a round button by fading it. setShown() records the wanted state and runs one
// animation, whose values become the opacity that paintEvent() draws with. Real widget visibility
// follows at a different moment for each direction: it is switched on before a fade-in, and off
// only when a fade-out has finished. The button starts hidden, matching the initial state of the
// flag and the opacity.
ScrollDownButton::ScrollDownButton(QWidget* parent)
    : QAbstractButton(parent)
    , _fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Прокрутить вниз"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _opacity = value.toReal();
        update();
    });
    connect(_fade, &QVariantAnimation::finished, this, [this] { setVisible(_shown); });
    QWidget::hide();
}

QSize ScrollDownButton::sizeHint() const {
    const int side = kScrollDownSize + 2 * kScrollDownBacking;
    return {side, side};
}

void ScrollDownButton::setShown(bool shown) {
    if (shown == _shown) {
        return;
    }
    _shown = shown;
    // stop() does not emit finished(), so a fade cut short leaves the visibility to the code
    // below.
    _fade->stop();
    if (shown) {
        setVisible(true);
        raise();
    }
    const int duration = animations::duration(kScrollDownFadeMs);
    // With no animation to run, neither of its signals can be relied on, so the end state is set
    // here directly.
    if (duration == 0) {
        _opacity = shown ? 1.0 : 0.0;
        setVisible(shown);
        update();
        return;
    }
    _fade->setDuration(duration);
    // Starting from the current opacity avoids a jump when the direction changes midway: a fade-in
    // stopped at 0.4 goes back from 0.4, not from 1.
    _fade->setStartValue(_opacity);
    _fade->setEndValue(shown ? 1.0 : 0.0);
    _fade->start();
}

void ScrollDownButton::paintEvent(QPaintEvent*) {
    const AppThemeData& colours = AppTheme::colorsOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.backgroundWhite);
    // The backing disc fills the whole widget; the smaller button disc goes on top and leaves a
    // ring of it visible.
    painter.drawEllipse(rect());
    const QRectF button = QRectF(rect()).adjusted(kScrollDownBacking, kScrollDownBacking,
                                                  -kScrollDownBacking, -kScrollDownBacking);
    painter.setBrush(AppTheme::rolesOf(this).surface);
    painter.drawEllipse(button);
    const QRectF icon(button.center() - QPointF(kScrollDownIcon, kScrollDownIcon) / 2,
                      QSizeF(kScrollDownIcon, kScrollDownIcon));
    // Turns the upward arrow about its own centre, so that it points down without leaving its
    // place.
    painter.translate(icon.center());
    painter.rotate(180);
    painter.translate(-icon.center());
    SvgIcon::paint(painter, QStringLiteral("arrow-up"), icon, colours.backgroundBlack);
}

} // namespace kavex
