// SPDX-License-Identifier: MIT
#include "presentation/controllers/ChatCubit.h"

#include "core/CopyWith.h"
#include "presentation/controllers/FeedbackNotifier.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>

namespace kavex {

namespace {

Q_LOGGING_CATEGORY(lcChatCubit, "kavex.controllers.chat")

const QString kSomethingWentWrong = QStringLiteral("Что-то пошло не так");
const QString kRequestCancelled = QStringLiteral("Запрос был отменен");

QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<> sendFeedback(std::shared_ptr<SendMessageFeedbackUseCase> useCase, QString messageId) {
    try {
        co_await useCase->execute(std::move(messageId));
    } catch (const std::exception& error) {
        qCWarning(lcChatCubit) << "the answer report failed:" << error.what();
    }
}

} // namespace

ChatCubit::ChatCubit(std::shared_ptr<SendGptMessageUseCase> sendGptMessage,
                     std::shared_ptr<CancelGptMessageUseCase> cancelGptMessage,
                     std::shared_ptr<SendMessageFeedbackUseCase> sendFeedback,
                     std::shared_ptr<GetChatMessagesUseCase> getChatMessages,
                     std::shared_ptr<ListenAuthStatusUseCase> listenAuthStatus,
                     std::shared_ptr<CreateChatOnAuth> createChatOnAuth, QObject* parent)
    : Controller(ChatState{}, parent)
    , _sendGptMessage(std::move(sendGptMessage))
    , _cancelGptMessage(std::move(cancelGptMessage))
    , _sendFeedback(std::move(sendFeedback))
    , _getChatMessages(std::move(getChatMessages))
    , _createChatOnAuth(std::move(createChatOnAuth)) {
    _authStatus = listenAuthStatus->execute().listen(
        [this](AuthStatus status) { _onListenAuthStatus(status); });
}

ChatCubit::~ChatCubit() {
    // Lets a question still waiting for its answer finish without touching us.
    if (_answer) {
        _answer->supersede();
    }
}

const QStringList& ChatCubit::quickPrompts() {
    static const QStringList prompts{QStringLiteral("Что это?"), QStringLiteral("Переведи"),
                                     QStringLiteral("Объясни"), QStringLiteral("Реши")};
    return prompts;
}

template <class Change>
void ChatCubit::_update(Change change) {
    // Work still in flight when the controller closes must not publish.
    if (!isClosed()) {
        setState(copyWith(state(), std::move(change)));
    }
}

QCoro::Task<> ChatCubit::sendMessage(QString text) {
    if (isClosed()) {
        co_return;
    }
    QPointer<ChatCubit> self(this);
    // A stopped question may still be streaming; its events must not reach this one.
    _dropAnswer(false);
    const quint64 question = ++_question;
    const std::optional<ImageModel> image = state().image;
    const Message asked{Message::newId(), text, true, image, std::nullopt, true};
    _update([&](ChatState& s) {
        s.messages.append(asked);
        s.inProgress = true;
        s.image.reset();
    });

    co_await QCoro::sleepFor(kSendDelay);
    if (!self || self->isClosed() || question != self->_question || !self->state().inProgress) {
        co_return; // stopped, or overtaken by a new chat or question, in the meantime
    }

    const Message answer{Message::newId(), QString(), false, std::nullopt, std::nullopt, true};
    self->_update([&](ChatState& s) { s.messages.append(answer); });
    auto run = std::make_shared<AnswerRun>();
    self->_answer = run;
    const std::optional<ChatInfo>& chat = self->state().selectedChat;
    try {
        run->follow(self->_sendGptMessage->execute(chat ? std::optional(chat->id) : std::nullopt,
                                                   self->_conversationPairs, image, text),
                    [self, answerId = answer.id](const MessageResponse& record) {
                        if (self) {
                            self->_showRecord(answerId, record);
                        }
                    });
    } catch (...) {
        run->supersede();
        self->_answer.reset();
        throw;
    }
    co_await run->finished();
    if (!self || self->isClosed()) {
        co_return;
    }
    self->_finishAnswer(run, answer.id);
}

void ChatCubit::_finishAnswer(const std::shared_ptr<AnswerRun>& run, const QString& answerId) {
    if (_answer == run) {
        _answer.reset();
    }
    switch (run->outcome()) {
    case AnswerRun::Outcome::pending:
    case AnswerRun::Outcome::superseded:
        return;
    case AnswerRun::Outcome::ended:
        if (run->latest()) {
            _conversationPairs.append(*run->latest());
        }
        _update([&](ChatState& s) {
            if (run->newChat()) {
                s.selectedChat = run->newChat();
            }
            s.inProgress = false;
        });
        return;
    case AnswerRun::Outcome::failed:
        qCWarning(lcChatCubit) << "the answer failed:" << describe(run->error());
        if (run->isFrozen()) {
            return; // the user had stopped it already; what is shown stays
        }
        FeedbackNotifier::current().showError(kSomethingWentWrong);
        _update([&](ChatState& s) {
            s.messages.removeIf([&](const Message& m) { return m.id == answerId; });
            s.inProgress = false;
        });
        std::rethrow_exception(run->error());
    }
}

void ChatCubit::_showRecord(const QString& answerId, const MessageResponse& record) {
    _update([&](ChatState& s) {
        for (Message& m : s.messages) {
            if (m.id == answerId) {
                m.message = record.response;
            }
        }
    });
}

void ChatCubit::stopGeneration() {
    if (isClosed() || !state().inProgress) {
        return;
    }
    QList<Message> messages = state().messages;
    if (!messages.isEmpty() && !messages.last().fromUser) {
        _cancelGptMessage->execute();
        if (messages.last().message.isEmpty()) {
            messages.last() = Message{Message::newId(), kRequestCancelled, false,
                                      std::nullopt,     std::nullopt,      false};
        }
    }
    if (_answer) {
        _answer->freeze();
    }
    _update([&](ChatState& s) {
        s.messages = messages;
        s.inProgress = false;
    });
}

void ChatCubit::_dropAnswer(bool stopOnBackend) {
    if (!_answer) {
        return;
    }
    if (stopOnBackend && _answer->isPending() && !_answer->isFrozen()) {
        _cancelGptMessage->execute();
    }
    std::exchange(_answer, nullptr)->supersede();
}

QCoro::Task<> ChatCubit::selectChat(ChatInfo chat) {
    if (isClosed() || (state().selectedChat && state().selectedChat->id == chat.id)) {
        co_return;
    }
    stopGeneration();
    _dropAnswer(false);
    const quint64 conversation = ++_conversation;
    const std::optional<ChatInfo> previous = state().selectedChat;
    _update([&](ChatState& s) {
        s.chatLoading = true;
        s.selectedChat = chat;
    });

    QList<MessageResponse> pairs;
    try {
        auto loaded = co_await untilClosed(_getChatMessages->execute(chat.id));
        if (!loaded) {
            co_return;
        }
        pairs = std::move(*loaded);
    } catch (...) {
        if (conversation == _conversation) {
            qCWarning(lcChatCubit)
                << "the chat could not be opened:" << describe(std::current_exception());
            FeedbackNotifier::current().showError(kSomethingWentWrong);
            _update([&](ChatState& s) {
                s.chatLoading = false;
                s.selectedChat = previous;
            });
        }
        throw;
    }
    if (conversation != _conversation) {
        co_return; // another chat was opened or started meanwhile
    }
    QList<Message> bubbles;
    bubbles.reserve(pairs.size() * 2);
    for (const MessageResponse& pair : pairs) {
        bubbles.append(
            Message{Message::newId(), pair.question, true, std::nullopt, pair.imageUrl, true});
        bubbles.append(
            Message{Message::newId(), pair.response, false, std::nullopt, std::nullopt, true});
    }
    _conversationPairs = std::move(pairs);
    _update([&](ChatState& s) {
        s.messages = bubbles;
        s.chatLoading = false;
    });
}

void ChatCubit::newChat() {
    if (isClosed()) {
        return;
    }
    _dropAnswer(state().inProgress);
    ++_conversation;
    ++_question;
    _conversationPairs.clear();
    _update([](ChatState& s) {
        s.messages.clear();
        s.inProgress = false;
        s.selectedChat.reset();
        // A load still running is outdated now and will not clear the flag itself.
        s.chatLoading = false;
    });
}

void ChatCubit::saveImage(QByteArray bytes, QString fileName) {
    _update([&](ChatState& s) { s.image = ImageModel{std::move(bytes), std::move(fileName)}; });
}

void ChatCubit::clearImage() {
    _update([](ChatState& s) { s.image.reset(); });
}

bool ChatCubit::canSendFeedback() const {
    return !_conversationPairs.isEmpty() &&
           !_reportedMessageIds.contains(_conversationPairs.last().id);
}

void ChatCubit::sendNegativeFeedback() {
    if (_conversationPairs.isEmpty()) {
        return;
    }
    const qint64 id = _conversationPairs.last().id;
    _reportedMessageIds.append(id);
    (void)sendFeedback(_sendFeedback, QString::number(id));
}

void ChatCubit::_onListenAuthStatus(AuthStatus status) {
    if (status == AuthStatus::loggedOut) {
        newChat();
    } else if (status == AuthStatus::loggedIn && !_conversationPairs.isEmpty()) {
        (void)_moveConversationToAccount();
    }
}

QCoro::Task<> ChatCubit::_moveConversationToAccount() {
    const quint64 conversation = _conversation;
    try {
        const auto chat = co_await untilClosed(_createChatOnAuth->execute(_conversationPairs));
        if (chat && conversation == _conversation) {
            _update([&](ChatState& s) {
                s.selectedChat = *chat;
                s.chatLoading = false;
            });
        }
    } catch (const std::exception& error) {
        qCWarning(lcChatCubit) << "the conversation could not be moved into the account:"
                               << error.what();
    }
}

void ChatCubit::close() {
    _authStatus.cancel();
    if (_answer) {
        std::exchange(_answer, nullptr)->supersede();
    }
    Controller::close();
}

} // namespace kavex
