// SPDX-License-Identifier: MIT
#include "presentation/page/model_switcher/ModelSwitchItem.h"

#include "presentation/page/model_switcher/ModelIcon.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/shared/KeyActivation.h"
#include "presentation/style/Animations.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace kavex {

// Builds and paints one row of the model panel. The constructor fixes the row's size from the text
// styles, pointer events drive a fade that writes `_highlight`, and each fade step asks for a
// repaint. Focus events record whether the keyboard brought the focus, and painting layers the
// hover fill, icon, texts and focus ring from that state.
ModelSwitchItem::ModelSwitchItem(GptModel model, bool showIcon, int width, QWidget* parent)
    : QAbstractButton(parent)
    , _model(std::move(model))
    , _showIcon(showIcon)
    , _fade(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_model.title);
    if (_model.description) {
        setAccessibleDescription(*_model.description);
    }
    clickOnEnter(this);
    connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _highlight = value.toReal();
        update();
    });
    // Each line height is rounded up on its own, so the fractional heights used in painting always
    // fit.
    const int titleHeight = int(std::ceil(AppTextStyles::headlineSemiBold.lineHeight()));
    const int descriptionHeight =
        _model.description ? int(std::ceil(AppTextStyles::body2Regular.lineHeight())) : 0;
    // The icon sets the minimum: a 22 px title alone gives 24 + 16 = 40, and with an 18 px
    // description 40 + 16 = 56. The icon's height counts even when it is not shown.
    setFixedSize(width, std::max(kIconHeight, titleHeight + descriptionHeight) + 2 * kPadding);
}

qreal ModelSwitchItem::_textLeft() const {
    // Texts start at 8 + 24 + 12 = 44 with an icon and at 8 without one.
    return kPadding + (_showIcon ? kIconHeight + kIconSpace : 0);
}

void ModelSwitchItem::_setHover(bool hovered) {
    _hovered = hovered;
    const int duration = animations::duration(kHoverMs);
    _fade->stop();
    // The animation is not started for a zero duration, so its signal cannot set the highlight or
    // ask for the repaint; both happen here.
    if (duration == 0) {
        _highlight = hovered ? 1 : 0;
        update();
        return;
    }
    _fade->setDuration(duration);
    // Starting from the current value keeps a reversal smooth: a pointer leaving at 0.4 fades from
    // 0.4 to 0 instead of jumping to 1 first.
    _fade->setStartValue(_highlight);
    _fade->setEndValue(hovered ? 1.0 : 0.0);
    _fade->start();
}

void ModelSwitchItem::enterEvent(QEnterEvent*) {
    _setHover(true);
}
void ModelSwitchItem::leaveEvent(QEvent*) {
    _setHover(false);
}

void ModelSwitchItem::focusInEvent(QFocusEvent* event) {
    // Set before the base handler, which schedules the repaint that reads the flag.
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void ModelSwitchItem::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void ModelSwitchItem::paintEvent(QPaintEvent*) {
    const AppThemeData& colours = AppTheme::colorsOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_highlight > 0) {
        QColor highlight = AppTheme::rolesOf(this).surface;
        // Scales the theme's own alpha instead of replacing it: a colour at 0.5 is painted at 0.25
        // halfway through the fade.
        highlight.setAlphaF(float(highlight.alphaF() * _highlight));
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawRoundedRect(rect(), kRadius, kRadius);
    }
    if (_showIcon) {
        // Asked for at each paint with the current pixel ratio, so a move to another screen gets a
        // matching pixmap; repeats come from the icon cache.
        const QPixmap icon = renderModelIcon(_model.svg, kIconHeight, devicePixelRatioF());
        painter.drawPixmap(QPointF(kPadding, (height() - kIconHeight) / 2.0), icon);
    }
    const qreal left = _textLeft();
    // A 300 px row with an icon leaves 300 - 44 - 8 = 248 px, and longer texts are elided to that.
    const qreal textWidth = width() - left - kPadding;
    qreal y = kPadding;
    painter.setFont(AppTextStyles::headlineSemiBold.font());
    painter.setPen(colours.textDark);
    const qreal titleHeight = AppTextStyles::headlineSemiBold.lineHeight();
    painter.drawText(
        QRectF(left, y, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(_model.title, Qt::ElideRight, int(textWidth)));
    y += titleHeight;
    if (_model.description) {
        painter.setFont(AppTextStyles::body2Regular.font());
        painter.setPen(AppTheme::rolesOf(this).textMuted);
        painter.drawText(
            QRectF(left, y, textWidth, AppTextStyles::body2Regular.lineHeight()),
            Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(*_model.description, Qt::ElideRight, int(textWidth)));
    }
    if (_keyboardFocus && hasFocus()) {
        paintFocusRing(painter, QRectF(rect()), kRadius, colours.systemInfo500);
    }
}

} // namespace kavex
