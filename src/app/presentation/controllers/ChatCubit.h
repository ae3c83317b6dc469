// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/chat/SendGptMessageUseCase.h"
#include "core/Controller.h"
#include "presentation/controllers/AnswerRun.h"
#include "presentation/controllers/ChatState.h"

#include <QStringList>

#include <chrono>

namespace kavex {

// The open conversation: sends questions and grows the answer bubble as it streams,
// stops answers, opens stored chats, starts new ones, holds the picture for the next
// question, reports bad answers, and moves an anonymous conversation into the account
// on sign-in.
class ChatCubit : public Controller<ChatState> {
    Q_OBJECT
public:
    // Between showing a question and sending it, so that a hasty stop costs no request.
    static constexpr std::chrono::milliseconds kSendDelay{300};

    ChatCubit(std::shared_ptr<SendGptMessageUseCase> sendGptMessage,
              std::shared_ptr<CancelGptMessageUseCase> cancelGptMessage,
              std::shared_ptr<SendMessageFeedbackUseCase> sendFeedback,
              std::shared_ptr<GetChatMessagesUseCase> getChatMessages,
              std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus,
              std::shared_ptr<CreateChatOnAuth> createChatOnAuth, QObject* parent = nullptr);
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
    QCoro::Task<> _moveConversationToAccount();
    void _finishAnswer(const std::shared_ptr<AnswerRun>& run, const QString& answerId);
    void _showRecord(const QString& answerId, const MessageResponse& record);
    void _dropAnswer(bool stopOnBackend);
    template <class Change>
    void _update(Change change);

    std::shared_ptr<SendGptMessageUseCase> _sendGptMessage;
    std::shared_ptr<CancelGptMessageUseCase> _cancelGptMessage;
    std::shared_ptr<SendMessageFeedbackUseCase> _sendFeedback;
    std::shared_ptr<GetChatMessagesUseCase> _getChatMessages;
    std::shared_ptr<CreateChatOnAuth> _createChatOnAuth;

    QList<MessageResponse> _conversationPairs;
    QList<qint64> _reportedMessageIds;
    std::shared_ptr<AnswerRun> _answer;
    quint64 _question = 0;     // each question outdates the ones before it
    quint64 _conversation = 0; // each new or opened chat outdates loads still running
    Subscription _authStatus;
};

} // namespace kavex
