// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QWidget>

class QMenu;

namespace kavex {

// One row of the history: the chat's name on one line, bold while it is the open chat.
// A tap asks to open it; the context menu asks to rename, remove or export it.
class ChatItem : public QWidget {
    Q_OBJECT

public:
    static constexpr double kFocusRingRadius = 6.0;

    explicit ChatItem(ChatInfo chat, QWidget* parent = nullptr);

    [[nodiscard]] const ChatInfo& chat() const { return _chat; }
    [[nodiscard]] bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHovered() const { return _hovered; }
    // The name as painted: elided to the row's width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QFont nameFont() const;
    // The context menu's actions, in their order; the caller owns the menu.
    [[nodiscard]] QMenu* createContextMenu();
    // What a tap does, and the context menu under the row with its first action active:
    // the keyboard's and screen readers' ways to the row.
    void activate();
    QMenu* openContextMenu();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void tapped(const ChatInfo& chat);
    void renameRequested(const ChatInfo& chat);
    void removeRequested(const ChatInfo& chat);
    void exportRequested(const ChatInfo& chat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _setHovered(bool hovered);
    ChatInfo _chat;
    bool _selected = false;
    bool _hovered = false;
    bool _pressed = false;
    bool _keyboardFocus = false;
};

} // namespace kavex
