// SPDX-License-Identifier: MIT
#include "presentation/page/chat/Chat.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/ScrollDownButton.h"
#include "presentation/shared/OverlayScrollBar.h"
#include "presentation/style/Animations.h"
#include "rendering/AnswerLinks.h"
#include "rendering/markdown/AnswerMarkdown.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace kavex {

using namespace chat_style;

Chat::Chat(ChatCubit* chat, QWidget* parent)
    : QWidget(parent)
    , _chat(chat)
    , _list(new MessageListView(this))
    , _scrollDown(new ScrollDownButton(this))
    , _scroll(new QVariantAnimation(this)) {
    QEasingCurve decelerate(QEasingCurve::BezierSpline);
    decelerate.addCubicBezierSegment(QPointF(0, 0), QPointF(0, 1), QPointF(1, 1));
    _scroll->setEasingCurve(decelerate);
    // The animation runs from where the list was to where the entry's end is now: entries
    // laid out on the way there may move it.
    connect(_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const int target = _list->scrollOffsetShowingEnd(std::min(_scrollIndex, _lastIndex()));
        _list->verticalScrollBar()->setValue(
            int(std::lround(_scrollFrom + (target - _scrollFrom) * value.toDouble())));
    });

    OverlayScrollBar::attach(_list);
    QScrollBar* bar = _list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &Chat::_updateDistance);
    connect(bar, &QScrollBar::rangeChanged, this, &Chat::_updateDistance);
    connect(_list, &MessageListView::touched, this, &Chat::_setScrollTimer);
    // Wheel, keys, the bar's handle and clicks beside it all act on the bar; our own
    // scrolling sets its value and is not an action.
    connect(bar, &QAbstractSlider::actionTriggered, this, &Chat::_onUserScroll);
    connect(_list, &MessageListView::pointerReleased, this, &Chat::pointerReleased);
    connect(_list, &MessageListView::copyRequested, this, [this](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        showFeedbackPopup(this, QStringLiteral("Сообщение скопировано"));
    });
    connect(_list, &MessageListView::copyMarkdownRequested, this, [this](const QString& text) {
        QGuiApplication::clipboard()->setText(rendering::AnswerMarkdown::normalise(text));
        showFeedbackPopup(this, QStringLiteral("Сообщение скопировано"));
    });
    connect(_list, &MessageListView::thumbsDownRequested, this, &Chat::_onThumbsDown);
    connect(_list, &MessageListView::linkActivated, this,
            [](const QString& target) { rendering::openAnswerLink(target); });
    connect(_list, &MessageListView::imageTapped, this, [this](const Message& message) {
        if (_openImage) {
            _openImage(message);
        }
    });
    connect(_scrollDown, &QAbstractButton::clicked, this, &Chat::_onScrollDownTapped);

    if (_chat) {
        connect(_chat, &ChatCubit::stateChanged, this, [this] {
            if (_chat) {
                showState(_chat->state());
            }
        });
        showState(_chat->state());
    }
}

Chat::~Chat() = default;

bool Chat::_canSendFeedback() const {
    return _chat && _chat->canSendFeedback();
}

void Chat::showState(const ChatState& next) {
    const ChatState previous = std::exchange(_state, next);
    // Decided on the distance before the new content makes the list longer.
    const bool follow = _distanceToEnd < kFollowDistance && !_scrollTimerActive;
    _list->setEntries(next.messages, next.inProgress, _canSendFeedback());

    // Follow the answer while near the end and not just touched.
    if (follow) {
        _animateToEndPostFrame(_lastIndex());
    }
    if (previous.messages.size() != next.messages.size()) {
        _animateToEndPostFrame(_lastIndex());
    }
}

void Chat::_animateToEnd(int index) {
    if (index < 0) {
        return;
    }
    const int target = _list->scrollOffsetShowingEnd(index);
    const int duration = animations::duration(kScrollToEndMs);
    _scroll->stop();
    if (duration == 0) {
        _list->verticalScrollBar()->setValue(target);
        return;
    }
    _scroll->setDuration(duration);
    _scrollFrom = _list->verticalScrollBar()->value();
    _scrollIndex = index;
    _scroll->setStartValue(0.0);
    _scroll->setEndValue(1.0);
    _scroll->start();
}

void Chat::_animateToEndPostFrame(int index) {
    // After the entries of this state have been laid out and drawn.
    QTimer::singleShot(0, this, [this, index] { _animateToEnd(std::min(index, _lastIndex())); });
}

bool Chat::isScrollingToEnd() const {
    return _scroll->state() == QAbstractAnimation::Running;
}

void Chat::_onUserScroll() {
    // The user's scroll wins at once: the scroll to the end would put the position back on
    // its next tick.
    _scroll->stop();
    _setScrollTimer();
}

void Chat::_setScrollTimer() {
    _scrollTimerActive = true;
    QTimer::singleShot(kTouchPauseMs, this, [this] { _scrollTimerActive = false; });
}

void Chat::_updateDistance() {
    const QScrollBar* bar = _list->verticalScrollBar();
    _distanceToEnd = double(bar->maximum() - bar->value());
    _scrollDown->setShown(_distanceToEnd > kFollowDistance);
}

void Chat::_onScrollDownTapped() {
    if (_state.inProgress) {
        _animateToEndPostFrame(_lastIndex());
    } else {
        _animateToEnd(_lastIndex());
    }
}

void Chat::_onThumbsDown() {
    if (_chat) {
        _chat->sendNegativeFeedback();
    }
    _list->setEntries(_state.messages, _state.inProgress, _canSendFeedback());
    showFeedbackPopup(this, QStringLiteral("Спасибо за оценку"));
}

void Chat::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _list->setGeometry(rect());
    _placeScrollDown();
}

void Chat::_placeScrollDown() {
    const QSize size = _scrollDown->size();
    _scrollDown->move((width() - size.width()) / 2,
                      height() - kScrollDownBottom - size.height() + kScrollDownBacking);
}

void Chat::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_shownOnce) {
        _shownOnce = true;
        // A chat opens at its end.
        QTimer::singleShot(0, this, [this] { _animateToEndPostFrame(_lastIndex()); });
    }
}

} // namespace kavex
