// SPDX-License-Identifier: MIT
#include "presentation/page/history/ChatItem.h"

#include "presentation/page/history/HistoryStyle.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

namespace kavex {

ChatItem::ChatItem(ChatInfo chat, QWidget* parent)
    : QWidget(parent)
    , _chat(std::move(chat)) {
    setAccessibleName(_chat.name);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChatItem::setSelected(bool selected) {
    if (_selected != selected) {
        _selected = selected;
        update();
    }
}

QFont ChatItem::nameFont() const {
    QFont font = AppTextStyles::body1Regular.font();
    font.setPixelSize(history_style::kChatNamePixelSize);
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    return font;
}

QString ChatItem::shownText() const {
    const int room = width() - 2 * history_style::kHorizontalMargin;
    QString singleLine = _chat.name;
    singleLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(nameFont()).elidedText(singleLine, Qt::ElideRight, std::max(0, room));
}

QMenu* ChatItem::createContextMenu() {
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Переименовать")), &QAction::triggered, this,
            [this] { emit renameRequested(_chat); });
    connect(menu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this,
            [this] { emit removeRequested(_chat); });
    return menu;
}

QSize ChatItem::sizeHint() const {
    return {history_style::kHorizontalMargin * 2, history_style::kChatRowHeight};
}

QSize ChatItem::minimumSizeHint() const {
    return sizeHint();
}

void ChatItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_hovered) {
        painter.fillRect(rect(), QColor::fromRgba(history_style::kHoverTint));
    }
    painter.setFont(nameFont());
    painter.setPen(AppTheme::colorsOf(this).textDark);
    const QRect text =
        rect().adjusted(history_style::kHorizontalMargin, 0, -history_style::kHorizontalMargin, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void ChatItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovered = true;
    update();
}

void ChatItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovered = false;
    update();
}

void ChatItem::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
}

void ChatItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = _pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap) {
        emit tapped(_chat);
    }
}

void ChatItem::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kavex
