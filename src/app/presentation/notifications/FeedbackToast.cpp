// SPDX-License-Identifier: MIT
#include "presentation/notifications/FeedbackToast.h"

#include "presentation/shared/SvgIcon.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kavex {
namespace {

// Draws a pill-shaped message card, works out its height for a given width and turns left-button
// drags into vertical steps. Measuring and painting share the same font, text flags and
// _textRect(), so the text is laid out in the width it was measured for. The mouse handlers depend
// on the order press, move, release: moves are reported only after a press, and a release only if
// there was vertical movement. The card never moves itself; whoever receives the signals does
// that.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;

QFont messageFont() {
    return AppTextStyles::footnoteSemiBold.font();
}

} // namespace

FeedbackToast::FeedbackToast(QWidget* parent)
    : QWidget(parent) {
    setLayoutDirection(Qt::LeftToRight);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    // An opacity of 0.11 becomes an alpha of 28 out of 255.
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.11)));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(24);
    setGraphicsEffect(shadow);
}

// The limit includes the ellipsis: 301 characters become 299 plus the ellipsis, 300 in all. Screen
// readers get the same shortened text.
void FeedbackToast::setContent(bool isError, const QString& message) {
    _isError = isError;
    // Messages may carry text from elsewhere; a toast is no place for a page of it.
    _message = message.size() > kMaxMessageLength
                   ? message.left(kMaxMessageLength - 1) + QChar(0x2026)
                   : message;
    setAccessibleName(_message);
    setAccessibleDescription(isError ? QStringLiteral("Ошибка") : QString());
    updateGeometry();
    update();
}

QString FeedbackToast::iconName() const {
    return _isError ? QStringLiteral("warning") : QStringLiteral("tick");
}

// Leaves 56 pixels on the left for padding, icon and gap, and 16 on the right, so a card 360 wide
// has 288 for text.
QRect FeedbackToast::_textRect(const QRect& card) const {
    return card.adjusted(kPaddingHorizontal + kIconSize + kIconGap, kPaddingVertical,
                         -kPaddingHorizontal, -kPaddingVertical);
}

// Counts the wrapped lines with the font's own height, then multiplies by the line height of the
// text style. The icon sets a lower limit, so the card is at least 24 + 2 * 12 = 48 high.
int FeedbackToast::heightForWidth(int width) const {
    const QRect text = _textRect(QRect(0, 0, width, 1000));
    const QFontMetrics metrics(messageFont());
    const int lineHeight = qCeil(AppTextStyles::footnoteSemiBold.lineHeight());
    int textHeight = lineHeight;
    // An empty message, or a width with no room for text, counts as one line.
    if (!_message.isEmpty() && text.width() > 0) {
        const QRect bounds =
            metrics.boundingRect(QRect(0, 0, text.width(), 1000), kTextFlags, _message);
        const int lines = qMax(1, qCeil(bounds.height() / double(metrics.height())));
        textHeight = lines * lineHeight;
    }
    return qMax(kIconSize, textHeight) + 2 * kPaddingVertical;
}

void FeedbackToast::paintEvent(QPaintEvent*) {
    const AppThemeData& colors = AppTheme::colorsOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards keeps the outline, one pixel wide and centred on the path, inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = card.height() / 2.0;
    QPainterPath pill;
    pill.addRoundedRect(card, radius, radius);
    painter.fillPath(pill, colors.backgroundWhite);
    // On a dark page the shadow does not show: the outline keeps the toast apart.
    painter.setPen(QPen(AppTheme::rolesOf(this).border, 1));
    painter.drawPath(pill);

    const QRectF iconBox(kPaddingHorizontal, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    SvgIcon::paint(painter, iconName(), iconBox,
                   _isError ? colors.projectPrimary800 : colors.systemPositive600);

    painter.setFont(messageFont());
    painter.setPen(colors.textDark);
    painter.drawText(_textRect(rect()), kTextFlags, _message);
}

void FeedbackToast::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    _dragged = false;
    _lastGlobalY = event->globalPosition().y();
    event->accept();
}

void FeedbackToast::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Global coordinates: the card moves under the pointer while it is dragged.
    const double y = event->globalPosition().y();
    const double delta = y - _lastGlobalY;
    _lastGlobalY = y;
    // Purely sideways movement does not count as a drag, so its release goes unreported.
    if (delta != 0) {
        _dragged = true;
        emit dragMoved(delta);
    }
    event->accept();
}

void FeedbackToast::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button does not end a drag held with the left one.
    if (!_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    if (_dragged) {
        _dragged = false;
        emit dragReleased();
    }
    event->accept();
}

} // namespace kavex
