// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/controllers/ChatState.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kavex {

class ChatCubit;
class MessageListView;
class ScrollDownButton;

// The open conversation: the message list that follows a streaming answer while the user
// stays near its end, and the scroll-down button.
class Chat : public QWidget {
    Q_OBJECT
public:
    // The controller may be absent (tests drive states by hand through showState()).
    explicit Chat(ChatCubit* chat, QWidget* parent = nullptr);
    ~Chat() override;

    // Shows a state, following it to the end where the user has not scrolled away.
    void showState(const ChatState& state);

    [[nodiscard]] MessageListView* list() const { return _list; }
    [[nodiscard]] ScrollDownButton* scrollDownButton() const { return _scrollDown; }
    [[nodiscard]] double distanceToEnd() const { return _distanceToEnd; }
    [[nodiscard]] bool isScrollTimerActive() const { return _scrollTimerActive; }
    // The list is on its way to the end of the conversation.
    [[nodiscard]] bool isScrollingToEnd() const;

    // Opens a tapped picture of a question; a tap does nothing until one is set.
    void setImageViewer(std::function<void(const Message&)> open) { _openImage = std::move(open); }

signals:
    // A pointer was released over the conversation: the model panel closes.
    void pointerReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _animateToEnd(int index);
    void _animateToEndPostFrame(int index);
    void _setScrollTimer();
    void _onUserScroll();
    void _updateDistance();
    void _placeScrollDown();
    void _onScrollDownTapped();
    void _onThumbsDown();
    [[nodiscard]] bool _canSendFeedback() const;
    [[nodiscard]] int _lastIndex() const { return int(_state.messages.size()) - 1; }

    QPointer<ChatCubit> _chat;
    MessageListView* _list;
    ScrollDownButton* _scrollDown;
    QVariantAnimation* _scroll;
    int _scrollFrom = 0;  // where the running scroll to an entry's end started
    int _scrollIndex = 0; // that entry
    ChatState _state;
    double _distanceToEnd = 0;
    bool _scrollTimerActive = false;
    bool _shownOnce = false;
    std::function<void(const Message&)> _openImage;
};

} // namespace kavex
