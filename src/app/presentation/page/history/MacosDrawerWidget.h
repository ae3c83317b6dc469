// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QWidget>

// Declares a drawer widget that borrows its controllers and exposes its main parts through getters
// that return plain pointers without passing on ownership. Its private methods fall into two
// groups: actions started by the user, and _follow methods that copy controller state into the
// widgets.
class QLabel;
class QStackedLayout;

namespace kavex {

class ChatExportFlow;
class ControllerProvider;
class HistoryList;
class HoverButton;

// The drawer's content: the new-chat button over the history, or over a note while no
// profile is loaded.
class MacosDrawerWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderHorizontal = 16;
    static constexpr int kHeaderVertical = 10;
    static constexpr int kGapUnderHeader = 16;

    explicit MacosDrawerWidget(ControllerProvider& controllers, QWidget* parent = nullptr);

    [[nodiscard]] HistoryList* historyList() const { return _history; }
    [[nodiscard]] QLabel* placeholder() const { return _placeholder; }
    [[nodiscard]] HoverButton* newChatButton() const { return _newChat; }
    [[nodiscard]] ChatExportFlow* exportFlow() const { return _export; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _startNewChat();
    void _openChat(const ChatInfo& chat);
    void _followUser();
    void _followHistory();
    void _followChat();

    // Read again in the handlers long after construction, so the provider must outlive this
    // widget.
    ControllerProvider& _controllers;
    HoverButton* _newChat;
    HistoryList* _history;
    // The object is a ThemedLabel; the base type keeps that header out of this one.
    QLabel* _placeholder;
    QStackedLayout* _body;
    ChatExportFlow* _export;
};

} // namespace kavex
