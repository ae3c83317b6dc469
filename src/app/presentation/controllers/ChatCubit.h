// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetAccountIdUseCase.h"
#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/chat/SendGptMessageUseCase.h"
#include "core/Controller.h"
#include "presentation/controllers/AnswerRun.h"
#include "presentation/controllers/ChatState.h"
#include "presentation/controllers/WakeList.h"

#include <QStringList>

#include <chrono>

namespace kavex {

// The open conversation: sends questions and grows the answer bubble as it streams,
// stops answers, opens stored chats, starts new ones, holds the picture for the next
// question, reports bad answers, and moves an anonymous conversation into the account
// on sign-in. The conversation on screen always belongs to the identity in use: a change
// of the account id moves it into the account (sign-in) or starts a new chat.
class ChatCubit : public Controller<ChatState> {
    Q_OBJECT
public:
    // Between showing a question and sending it, so that a hasty stop costs no request.
    static constexpr std::chrono::milliseconds kSendDelay{300};
    // How long a question asked after a stop waits for the stopped answer to be stored,
    // so that it continues that answer's chat with the pair in its history.
    static constexpr std::chrono::milliseconds kStoppedAnswerGrace{5000};

    ChatCubit(std::shared_ptr<SendGptMessageUseCase> sendGptMessage,
              std::shared_ptr<CancelGptMessageUseCase> cancelGptMessage,
              std::shared_ptr<SendMessageFeedbackUseCase> sendFeedback,
              std::shared_ptr<GetChatMessagesUseCase> getChatMessages,
              std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus,
              std::shared_ptr<CreateChatOnAuth> createChatOnAuth,
              std::shared_ptr<GetAccountIdUseCase> accountId = {}, QObject* parent = nullptr);
    ~ChatCubit() override;

    // Offered for an attached picture while the text field is empty.
    [[nodiscard]] static const QStringList& quickPrompts();

    // Completes when the answer has ended; fails (after showing the error toast and
    // removing the answer bubble) when the answer stream fails.
    QCoro::Task<> sendMessage(QString text);
    void stopGeneration();
    // Fails (after showing the error toast and restoring the previous chat) when the
    // chat's messages cannot be loaded.
    QCoro::Task<> selectChat(ChatInfo chat);
    void newChat();
    void saveImage(QByteArray bytes, QString fileName);
    void clearImage();
    void sendNegativeFeedback();

    [[nodiscard]] bool chatActivated() const {
        return !state().messages.isEmpty() || state().chatLoading;
    }
    [[nodiscard]] bool canSendFeedback() const;
    // The stored question/answer pairs, sent as history with every question.
    [[nodiscard]] const QList<MessageResponse>& conversationPairs() const {
        return _conversationPairs;
    }
    [[nodiscard]] const QList<qint64>& reportedMessageIds() const { return _reportedMessageIds; }

    void close() override;

private:
    void _onListenAuthStatus(AuthStatus status);
    // Without the account id at hand, only signed in or not can be told apart.
    [[nodiscard]] std::optional<QString> _account(AuthStatus status) const;
    void _onSignIn();
    QCoro::Task<> _moveConversationToAccount();
    [[nodiscard]] bool _mustWaitBeforeSending() const;
    void _finishAnswer(const std::shared_ptr<AnswerRun>& run);
    void _settleStoppedAnswer(const AnswerRun& run);
    void _showRecord(const std::shared_ptr<AnswerRun>& run, const MessageResponse& record);
    void _dropAnswer(bool stopOnBackend);
    void _abandonLoad();
    template <class Change>
    void _update(Change change);

    std::shared_ptr<SendGptMessageUseCase> _sendGptMessage;
    std::shared_ptr<CancelGptMessageUseCase> _cancelGptMessage;
    std::shared_ptr<SendMessageFeedbackUseCase> _sendFeedback;
    std::shared_ptr<GetChatMessagesUseCase> _getChatMessages;
    std::shared_ptr<CreateChatOnAuth> _createChatOnAuth;
    std::shared_ptr<GetAccountIdUseCase> _accountId;

    QList<MessageResponse> _conversationPairs;
    QList<qint64> _reportedMessageIds;
    std::shared_ptr<AnswerRun> _answer;
    quint64 _question = 0;     // each question outdates the ones before it
    quint64 _conversation = 0; // each new or opened chat outdates loads still running
    // Whose conversation is on screen: the account's id, or nothing for the anonymous one.
    std::optional<QString> _owner;
    // Signed in while an anonymous answer was still coming: it is moved once it ends.
    bool _moveAfterAnswer = false;
    int _movesInFlight = 0;
    // The chat on screen before the loads now running began; a failed load restores it.
    std::optional<std::optional<ChatInfo>> _beforeLoad;
    WakeList _settled; // questions waiting for a stopped answer or a move to settle
    Subscription _authStatus;
};

} // namespace kavex
