// SPDX-License-Identifier: MIT
#include "presentation/page/composer/SendButton.h"

#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

// One button serves two commands, sending and stopping, chosen by two flags set from outside. Each
// setter acts only on a change and refreshes the cursor, accessible name and drawing through
// _updateLook. The button is never disabled in Qt's sense here, so clicks still arrive while it
// looks disabled and _onClicked drops them.
SendButton::SendButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &SendButton::_onClicked);
    _updateLook();
}

QSize SendButton::sizeHint() const {
    // The painted square is 24 + 2 * 6 = 36 a side and the widget 46 x 36. The extra 10 on the
    // right stays blank but still takes clicks.
    const int side = kIconSize + 2 * kPadding;
    return {side + kRightSpace, side};
}

void SendButton::setInProgress(bool inProgress) {
    if (inProgress != _inProgress) {
        _inProgress = inProgress;
        _updateLook();
    }
}

void SendButton::setDisabledLook(bool disabled) {
    if (disabled != _disabled) {
        _disabled = disabled;
        _updateLook();
    }
}

QString SendButton::iconName() const {
    return _inProgress ? QStringLiteral("stop") : QStringLiteral("arrow-up");
}

void SendButton::_updateLook() {
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(_inProgress ? QStringLiteral("Остановить") : QStringLiteral("Отправить"));
    update();
}

void SendButton::_onClicked() {
    // Progress is tested first, so stopping works even with the disabled look set, as it is when
    // the field is empty.
    if (_inProgress) {
        Q_EMIT stopRequested();
    } else if (!_disabled) {
        Q_EMIT sendRequested();
    }
}

void SendButton::paintEvent(QPaintEvent*) {
    const AppThemeData& colours = AppTheme::colorsOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without the isActive test, a button that looks disabled would still react to a press.
    if (isActive() && isDown()) {
        painter.setOpacity(kPressedOpacity);
    }
    const int side = kIconSize + 2 * kPadding;
    const QRectF square(0, 0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isActive() ? colours.projectPrimary800 : colours.systemNeutral100);
    painter.drawRoundedRect(square, kRadius, kRadius);
    SvgIcon::paint(painter, iconName(), square.adjusted(kPadding, kPadding, -kPadding, -kPadding),
                   isActive() ? AppTheme::rolesOf(this).onAccent : colours.textWhiteabsolute);
}

} // namespace kavex
