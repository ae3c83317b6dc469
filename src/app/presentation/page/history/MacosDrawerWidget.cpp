// SPDX-License-Identifier: MIT
#include "presentation/page/history/MacosDrawerWidget.h"

#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/dialogs/DetachedTask.h"
#include "presentation/page/history/ChatExportFlow.h"
#include "presentation/page/history/ExportProgressBar.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/HistoryStyle.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/landing/DrawerControlWidget.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/shared/NewChatButton.h"
#include "presentation/shared/ThemedLabel.h"
#include "presentation/theme/AppTheme.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kavex {

// Builds the drawer column and keeps it in step with the user, history and chat controllers. Their
// stateChanged signals lead to the _follow methods, which reread the current state and push it
// into the child widgets. In the other direction, requests from the history list go to the chat
// controller, to dialog routes or to the export flow. The route stack and the drawer control are
// looked up at the moment of use, and an action that finds none leaves that step out.
MacosDrawerWidget::MacosDrawerWidget(ControllerProvider& controllers, QWidget* parent)
    : QWidget(parent)
    , _controllers(controllers)
    , _history(new HistoryList)
    , _placeholder(new ThemedLabel(QStringLiteral("Здесь будет храниться история ваших запросов."),
                                   &AppThemeRoles::drawerMuted))
    , _body(new QStackedLayout)
    , _export(new ChatExportFlow(controllers, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* newChatIcon = new NewChatButton([this] { _startNewChat(); });
    _newChat = new HoverButton(newChatIcon);
    _newChat->setAccessibleName(QStringLiteral("Новый чат"));
    // A click on the surrounding button is passed to the icon instead of calling _startNewChat()
    // directly, so the callback is given in one place.
    connect(_newChat, &QAbstractButton::clicked, newChatIcon, &NewChatButton::trigger);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderHorizontal, kHeaderVertical, kHeaderHorizontal,
                               kHeaderVertical);
    header->addStretch(1);
    header->addWidget(_newChat);
    column->addLayout(header);
    column->addSpacing(kGapUnderHeader);

    _placeholder->setFont(history_style::mutedCaptionFont());
    _placeholder->setWordWrap(true);
    _placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _placeholder->setContentsMargins(history_style::kHorizontalMargin, 0,
                                     history_style::kHorizontalMargin, 0);
    // In the column first: a page added to a stack with no widget yet is shown as a window
    // of its own.
    column->addLayout(_body, 1);
    _body->addWidget(_placeholder);
    _body->addWidget(_history);
    // The bar comes from the export flow and only gets its place here, below the body, which takes
    // the stretch.
    column->addWidget(_export->progressBar());

    connect(_history, &HistoryList::chatTapped, this, &MacosDrawerWidget::_openChat);
    connect(_history, &HistoryList::renameRequested, this, [this](const ChatInfo& chat) {
        // Without a route stack the request is dropped; no dialog opens and the chat stays as it
        // is.
        if (RouteStack* stack = RouteStack::of(this)) {
            stack->push(RenameChatDialogRoute({chat}));
        }
    });
    connect(_history, &HistoryList::removeRequested, this, [this](const ChatInfo& chat) {
        if (RouteStack* stack = RouteStack::of(this)) {
            stack->push(RemoveChatDialogRoute({chat}));
        }
    });

    // Queued: the save dialog's own event loop must not run inside the row's menu, whose row
    // a history reload may delete meanwhile.
    connect(_history, &HistoryList::exportRequested, _export, &ChatExportFlow::start,
            Qt::QueuedConnection);

    // read() creates a controller on first use, so building the drawer brings these into being if
    // no screen has read them yet. With this as the receiver, the connections end when the drawer
    // is destroyed.
    connect(&_controllers.read<UserCubit>(), &ControllerBase::stateChanged, this,
            &MacosDrawerWidget::_followUser);
    connect(&_controllers.read<HistoryCubit>(), &ControllerBase::stateChanged, this,
            &MacosDrawerWidget::_followHistory);
    connect(&_controllers.read<ChatCubit>(), &ControllerBase::stateChanged, this,
            &MacosDrawerWidget::_followChat);
    // The signals report only later changes, so each method runs once by hand to show what the
    // controllers already hold.
    _followUser();
    _followHistory();
    _followChat();
}

void MacosDrawerWidget::paintEvent(QPaintEvent*) {
    // The colour is looked up on each paint, so a repaint is enough to pick up another theme.
    QPainter(this).fillRect(rect(), AppTheme::rolesOf(this).drawerBackground);
}

void MacosDrawerWidget::_startNewChat() {
    ChatCubit& chat = _controllers.read<ChatCubit>();
    // Generation is stopped before newChat(), so the stop applies to the chat that was open and
    // not to the new one.
    chat.stopGeneration();
    chat.newChat();
    if (RouteStack* stack = RouteStack::of(this); stack != nullptr && stack->canPop()) {
        stack->maybePop();
    }
    if (DrawerControlWidget* drawer = DrawerControlWidget::of(this)) {
        drawer->hideDrawer();
    }
}

void MacosDrawerWidget::_openChat(const ChatInfo& chat) {
    // The drawer is hidden without using the task's result. The highlighted row is not set here
    // either: it follows in _followChat() when the chat controller reports its new state.
    runDetached(_controllers.read<ChatCubit>().selectChat(chat));
    if (DrawerControlWidget* drawer = DrawerControlWidget::of(this)) {
        drawer->hideDrawer();
    }
}

void MacosDrawerWidget::_followUser() {
    const bool signedIn = _controllers.read<UserCubit>().authenticated();
    // The cast gives both branches a common type; HistoryList* and QLabel* do not convert to each
    // other.
    _body->setCurrentWidget(signedIn ? static_cast<QWidget*>(_history) : _placeholder);
}

void MacosDrawerWidget::_followHistory() {
    const HistoryState& state = _controllers.read<HistoryCubit>().state();
    // Until the history is loaded the list gets no chats, even if the state already holds some.
    _history->setChats(state.isLoaded ? state.chats : QList<ChatInfo>());
}

void MacosDrawerWidget::_followChat() {
    const std::optional<ChatInfo>& open = _controllers.read<ChatCubit>().state().selectedChat;
    // Only the id is handed on, wrapped in an optional so that both branches have one type; with
    // no open chat the selection is cleared.
    _history->setSelectedChatId(open ? std::optional(open->id) : std::nullopt);
}

} // namespace kavex
