// SPDX-License-Identifier: MIT
#include "presentation/page/history/ChatItem.h"

#include "presentation/page/history/HistoryStyle.h"
#include "presentation/shared/AppControlLook.h"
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
    applyAppLook(menu);
    // The dialog that opens covers the row, so the pointer's leaving it is never reported:
    // the tint goes now, not when the pointer next crosses the row.
    connect(menu->addAction(QStringLiteral("Переименовать")), &QAction::triggered, this, [this] {
        _setHovered(false);
        emit renameRequested(_chat);
    });
    connect(menu->addAction(QStringLiteral("Удалить")), &QAction::triggered, this, [this] {
        _setHovered(false);
        emit removeRequested(_chat);
    });
    connect(menu->addAction(QStringLiteral("Экспорт в Markdown…")), &QAction::triggered, this,
            [this] {
                _setHovered(false);
                emit exportRequested(_chat);
            });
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
        painter.fillRect(rect(), AppTheme::rolesOf(this).drawerHover);
    }
    painter.setFont(nameFont());
    painter.setPen(AppTheme::rolesOf(this).drawerText);
    const QRect text =
        rect().adjusted(history_style::kHorizontalMargin, 0, -history_style::kHorizontalMargin, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

void ChatItem::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _setHovered(true);
}

void ChatItem::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _setHovered(false);
}

void ChatItem::_setHovered(bool hovered) {
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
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
