// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

class QAction;

namespace kavex {

class BouncingScrollArea;
class ChatItem;

// The search field over the past chats, grouped under date headings, newest first. The
// search matches names case-insensitively and takes its text as typed, spaces included.
// Headings and rows scroll together, and the list answers the wheel even when it is
// shorter than the drawer.
class HistoryList : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit HistoryList(QWidget* parent = nullptr);

    void setChats(QList<ChatInfo> chats);
    [[nodiscard]] const QList<ChatInfo>& chats() const { return _chats; }
    // The open chat, shown in bold; matched by id so that it survives a reload.
    void setSelectedChatId(std::optional<QString> id);
    // What "today" is for the headings; the system clock unless a test sets it.
    void setClock(Clock clock);

    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QLabel* emptyLabel() const { return _empty; }
    [[nodiscard]] BouncingScrollArea* scrollArea() const { return _scroll; }
    [[nodiscard]] QList<ChatItem*> items() const;
    // Headings and chat names in their order on screen, headings in brackets.
    [[nodiscard]] QStringList shownRows() const;

signals:
    void chatTapped(const ChatInfo& chat);
    void renameRequested(const ChatInfo& chat);
    void removeRequested(const ChatInfo& chat);
    void exportRequested(const ChatInfo& chat);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _rebuild();
    // The magnifier in the search field, in the theme's text colour.
    void _tintSearchIcon();
    [[nodiscard]] QList<ChatInfo> _filtered() const;
    [[nodiscard]] QLabel* _heading(const QString& text) const;

    QList<ChatInfo> _chats;
    std::optional<QString> _selectedId;
    Clock _clock;
    QLineEdit* _search;
    QAction* _searchIcon = nullptr;
    QColor _searchTint;
    bool _followsTheme = false;
    QLabel* _empty;
    BouncingScrollArea* _scroll;
    QWidget* _rows;
    QVBoxLayout* _rowsLayout;
};

} // namespace kavex
