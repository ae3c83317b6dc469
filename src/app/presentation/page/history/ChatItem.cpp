// SPDX-License-Identifier: MIT
#include "presentation/page/history/ChatItem.h"

#include "presentation/page/history/HistoryStyle.h"
#include "presentation/shared/AppControlLook.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace kavex {

// Paints one chat row and turns mouse, keyboard and menu input into signals that carry the chat;
// the row itself changes nothing about the chat. Selection, hover and keyboard focus are flags
// that the event handlers set and paintEvent reads, each change asking for a repaint. Mouse and
// keyboard menus come from the same createContextMenu, so their actions stay alike.
ChatItem::ChatItem(ChatInfo chat, QWidget* parent)
    : QWidget(parent)
    , _chat(std::move(chat)) {
    setAccessibleName(_chat.name);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChatItem::setSelected(bool selected) {
    if (_selected != selected) {
        _selected = selected;
        update();
    }
}

// Serves both measuring and painting, so a selected name is cut by its bold width.
QFont ChatItem::nameFont() const {
    QFont font = AppTextStyles::body1Regular.font();
    font.setPixelSize(history_style::kChatNamePixelSize);
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    return font;
}

QString ChatItem::shownText() const {
    // Negative when the row is narrower than its two margins, hence the clamp to 0 below; a
    // 250-pixel row with margins of 16 leaves 218.
    const int room = width() - 2 * history_style::kHorizontalMargin;
    QString singleLine = _chat.name;
    singleLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(nameFont()).elidedText(singleLine, Qt::ElideRight, std::max(0, room));
}

// The row is the menu's parent, so an unclosed menu goes with it. Callers that pop it up set
// WA_DeleteOnClose, or menus would pile up for as long as the row lives.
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

// The width covers only the margins, so a long name never widens the list: the row expands to what
// it is given and the name is elided to fit.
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
    if (_keyboardFocus && hasFocus()) {
        // Drawn inside the row's edges, where it isn't clipped: a 250 × 40 row gets a ring of 246
        // × 38.
        paintFocusRing(painter, QRectF(rect()).adjusted(2, 1, -2, -1), kFocusRingRadius,
                       AppTheme::colorsOf(this).systemInfo500);
    }
}

void ChatItem::activate() {
    emit tapped(_chat);
}

QMenu* ChatItem::openContextMenu() {
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once, so the menu has to delete itself when it closes. The point is the
    // row's lower edge, indented by the text margin.
    menu->popup(mapToGlobal(QPoint(history_style::kHorizontalMargin, height())));
    if (!menu->actions().isEmpty()) {
        menu->setActiveAction(menu->actions().constFirst());
    }
    return menu;
}

void ChatItem::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter on the keypad carries KeypadModifier and would otherwise fail the comparison with
    // NoModifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        modifiers == Qt::NoModifier) {
        activate();
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        openContextMenu();
        return;
    }
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && modifiers == Qt::NoModifier) {
        // Up and down walk the rows as in a list; headings between them are skipped.
        const QList<ChatItem*> rows =
            parentWidget()->findChildren<ChatItem*>(Qt::FindDirectChildrenOnly);
        QList<ChatItem*> ordered = rows;
        // Ordered by position on screen, so the walk doesn't depend on the order in which the rows
        // became children.
        std::sort(ordered.begin(), ordered.end(),
                  [](const ChatItem* a, const ChatItem* b) { return a->y() < b->y(); });
        // With three rows, Down on the last gives 3 and Up on the first gives -1; both leave the
        // focus in place, and the key is still used up here.
        const qsizetype at = ordered.indexOf(this) + (key == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && at < ordered.size()) {
            // focusInEvent decides about the ring by this reason.
            ordered[at]->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChatItem::focusInEvent(QFocusEvent* event) {
    _keyboardFocus = isKeyboardFocusReason(event->reason());
    QWidget::focusInEvent(event);
    update();
}

void ChatItem::focusOutEvent(QFocusEvent* event) {
    _keyboardFocus = false;
    QWidget::focusOutEvent(event);
    update();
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
    // The base class isn't called, because it would ignore the press and the release might then
    // not come here. Pressing another button while the left one is held clears the flag and so
    // cancels the tap.
    _pressed = event->button() == Qt::LeftButton;
}

void ChatItem::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row cancels the tap.
    const bool tap = _pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    _pressed = false;
    if (tap) {
        emit tapped(_chat);
    }
}

void ChatItem::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for by key opens under the row, not at the pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openContextMenu();
        return;
    }
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace kavex
