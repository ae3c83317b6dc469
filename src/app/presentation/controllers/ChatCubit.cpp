// SPDX-License-Identifier: MIT
#include "presentation/controllers/ChatCubit.h"

#include "core/CopyWith.h"
#include "domain/model/AnswerRefusal.h"
#include "presentation/controllers/FeedbackNotifier.h"

#include <QCoro/QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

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

// What the failure toast says: the backend's own words when it refused, else the
// general text.
QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const AnswerRefusal& refusal) {
        return refusal.userMessage();
    } catch (...) {
        return kSomethingWentWrong;
    }
}

// Pairs the backend never stored (id 0) are neither moved nor reported.
QList<MessageResponse> storedPairs(const QList<MessageResponse>& pairs) {
    QList<MessageResponse> stored;
    for (const MessageResponse& pair : pairs) {
        if (pair.id != 0) {
            stored.append(pair);
        }
    }
    return stored;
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
                     std::shared_ptr<CreateChatOnAuth> createChatOnAuth,
                     std::shared_ptr<GetAccountIdUseCase> accountId, QObject* parent)
    : Controller(ChatState{}, parent)
    , _sendGptMessage(std::move(sendGptMessage))
    , _cancelGptMessage(std::move(cancelGptMessage))
    , _sendFeedback(std::move(sendFeedback))
    , _getChatMessages(std::move(getChatMessages))
    , _createChatOnAuth(std::move(createChatOnAuth))
    , _accountId(std::move(accountId))
    , _owner(_accountId ? _accountId->execute() : std::nullopt) {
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
    // A question asked while a chat loads stays in the conversation on screen.
    _abandonLoad();
    // An answer still streaming unstopped is outdated by this question; a stopped one
    // still belongs to the conversation and is waited for below.
    if (_answer && !_answer->isFrozen()) {
        _dropAnswer(false);
    }
    const quint64 question = ++_question;
    const std::optional<ImageModel> image = state().image;
    const Message asked{.id = Message::newId(),
                        .message = text,
                        .fromUser = true,
                        .image = image,
                        .hasActionButtons = true};
    _update([&](ChatState& s) {
        s.messages.append(asked);
        s.inProgress = true;
        s.image.reset();
    });

    const auto outdated = [&self, question] {
        return !self || self->isClosed() || question != self->_question ||
               !self->state().inProgress;
    };
    co_await QCoro::sleepFor(kSendDelay);
    if (outdated()) {
        co_return; // stopped, or overtaken by a new chat or question, in the meantime
    }
    // The question continues the conversation as the backend will hold it: after the
    // stopped answer is stored, and after the move of the conversation into the account.
    // Each stopped answer gets one grace timer, however often the wait below wakes.
    std::weak_ptr<AnswerRun> graced;
    while (self->_mustWaitBeforeSending()) {
        if (self->_answer && self->_answer->isPending() && graced.lock() != self->_answer) {
            graced = self->_answer;
            QTimer::singleShot(kStoppedAnswerGrace, self.data(),
                               [self, stopped = std::weak_ptr(self->_answer)] {
                                   // The stop was never confirmed: the question goes on
                                   // without that answer rather than wait for ever.
                                   if (auto run = stopped.lock(); run && self->_answer == run) {
                                       self->_dropAnswer(false);
                                   }
                               });
        }
        co_await self->_settled.wait();
        if (outdated()) {
            co_return;
        }
    }

    const Message answer{.id = Message::newId(), .hasActionButtons = true};
    self->_update([&](ChatState& s) { s.messages.append(answer); });
    auto run = std::make_shared<AnswerRun>();
    run->setBubbleId(answer.id);
    self->_answer = run;
    const std::optional<ChatInfo>& chat = self->state().selectedChat;
    try {
        run->follow(self->_sendGptMessage->execute(chat ? std::optional(chat->id) : std::nullopt,
                                                   self->_conversationPairs, image, text),
                    [self, weak = std::weak_ptr(run)](const MessageResponse& record) {
                        if (auto r = weak.lock(); self && r) {
                            self->_showRecord(r, record);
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
    self->_finishAnswer(run);
}

bool ChatCubit::_mustWaitBeforeSending() const {
    return _movesInFlight > 0 || (_answer && _answer->isPending() && _answer->isFrozen());
}

void ChatCubit::_finishAnswer(const std::shared_ptr<AnswerRun>& run) {
    if (_answer == run) {
        _answer.reset();
    }
    // Whatever the outcome, questions waiting on this answer may go on.
    const auto wake = qScopeGuard([this] { _settled.wakeAll(); });
    const bool moveNow = std::exchange(_moveAfterAnswer, false);
    switch (run->outcome()) {
    case AnswerRun::Outcome::pending:
    case AnswerRun::Outcome::superseded:
        break;
    case AnswerRun::Outcome::ended:
        if (run->latest()) {
            _conversationPairs.append(*run->latest());
        }
        if (run->isFrozen()) {
            _settleStoppedAnswer(*run);
        }
        _update([&](ChatState& s) {
            // A chat opened under the identity given up meanwhile is not this one's.
            if (run->newChat() && !moveNow) {
                s.selectedChat = run->newChat();
            }
            if (!run->isFrozen()) {
                s.inProgress = false; // a stop left it already, maybe for the next question
            }
        });
        break;
    case AnswerRun::Outcome::failed:
        qCWarning(lcChatCubit) << "the answer failed:" << describe(run->error());
        if (!run->isFrozen()) {
            FeedbackNotifier::current().showError(failureText(run->error()));
            _update([&](ChatState& s) {
                s.messages.removeIf([&](const Message& m) { return m.id == run->bubbleId(); });
                s.inProgress = false;
            });
        }
        break;
    }
    if (moveNow) {
        _onSignIn();
    }
    if (run->outcome() == AnswerRun::Outcome::failed && !run->isFrozen()) {
        std::rethrow_exception(run->error());
    }
}

void ChatCubit::_settleStoppedAnswer(const AnswerRun& run) {
    // The stop left the bubble as it was; now the backend has stored the pair, the
    // screen shows what the chat holds (and what the next question sends as history).
    const std::optional<MessageResponse>& stored = run.latest();
    if (!stored || stored->response.isEmpty()) {
        return; // "cancelled" stands for the empty answer
    }
    _update([&](ChatState& s) {
        for (Message& m : s.messages) {
            if (m.id == run.bubbleId() && m.message != stored->response) {
                m = Message{
                    .id = Message::newId(), .message = stored->response, .hasActionButtons = true};
            }
        }
    });
}

void ChatCubit::_showRecord(const std::shared_ptr<AnswerRun>& run, const MessageResponse& record) {
    _update([&](ChatState& s) {
        for (Message& m : s.messages) {
            if (m.id == run->bubbleId()) {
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
            messages.last() = Message{.id = Message::newId(), .message = kRequestCancelled};
            if (_answer && _answer->bubbleId() == state().messages.last().id) {
                _answer->setBubbleId(messages.last().id);
            }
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
    _settled.wakeAll();
}

void ChatCubit::_abandonLoad() {
    if (!_beforeLoad) {
        return;
    }
    ++_conversation;
    const std::optional<ChatInfo> shown = *std::exchange(_beforeLoad, std::nullopt);
    _update([&](ChatState& s) {
        s.selectedChat = shown;
        s.chatLoading = false;
    });
}

QCoro::Task<> ChatCubit::selectChat(ChatInfo chat) {
    if (isClosed() || (state().selectedChat && state().selectedChat->id == chat.id)) {
        co_return;
    }
    stopGeneration();
    _dropAnswer(false);
    _moveAfterAnswer = false;
    const quint64 conversation = ++_conversation;
    // Overlapping loads all go back to what was on screen before the first of them.
    if (!_beforeLoad) {
        _beforeLoad = state().selectedChat;
    }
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
            const std::optional<ChatInfo> shown = _beforeLoad.value_or(std::nullopt);
            _beforeLoad.reset();
            _update([&](ChatState& s) {
                s.chatLoading = false;
                s.selectedChat = shown;
            });
        }
        throw;
    }
    if (conversation != _conversation) {
        co_return; // another chat was opened or started meanwhile
    }
    _beforeLoad.reset();
    QList<Message> bubbles;
    bubbles.reserve(pairs.size() * 2);
    for (const MessageResponse& pair : pairs) {
        bubbles.append(Message{.id = Message::newId(),
                               .message = pair.question,
                               .fromUser = true,
                               .imageUrl = pair.imageUrl,
                               .hasActionButtons = true});
        bubbles.append(
            Message{.id = Message::newId(), .message = pair.response, .hasActionButtons = true});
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
    _beforeLoad.reset();
    _moveAfterAnswer = false;
    _update([](ChatState& s) {
        s.messages.clear();
        s.inProgress = false;
        s.selectedChat.reset();
        // A load still running is outdated now and will not clear the flag itself.
        s.chatLoading = false;
    });
    _settled.wakeAll();
}

void ChatCubit::saveImage(QByteArray bytes, QString fileName) {
    _update([&](ChatState& s) { s.image = ImageModel{std::move(bytes), std::move(fileName)}; });
}

void ChatCubit::clearImage() {
    _update([](ChatState& s) { s.image.reset(); });
}

bool ChatCubit::canSendFeedback() const {
    return !_conversationPairs.isEmpty() && _conversationPairs.last().id != 0 &&
           !_reportedMessageIds.contains(_conversationPairs.last().id);
}

void ChatCubit::sendNegativeFeedback() {
    if (!canSendFeedback()) {
        return;
    }
    const qint64 id = _conversationPairs.last().id;
    _reportedMessageIds.append(id);
    (void)sendFeedback(_sendFeedback, QString::number(id));
}

void ChatCubit::_onListenAuthStatus(AuthStatus status) {
    const std::optional<QString> account = _account(status);
    const std::optional<QString> previous = std::exchange(_owner, account);
    if (status == AuthStatus::loggedOut) {
        newChat();
        return;
    }
    if (account == previous) {
        return; // the same identity: a temporary id made, or the status told again
    }
    if (account && !previous) {
        _onSignIn();
        return;
    }
    // Signed out, or into another account: nothing on screen belongs to the new identity.
    newChat();
}

std::optional<QString> ChatCubit::_account(AuthStatus status) const {
    if (_accountId) {
        return _accountId->execute();
    }
    return status == AuthStatus::loggedIn ? std::optional(QString()) : std::nullopt;
}

void ChatCubit::_onSignIn() {
    if (_answer && _answer->isPending()) {
        // The pair still coming joins the others first; its chat, opened anonymously, is
        // not taken.
        _moveAfterAnswer = true;
        return;
    }
    if (!storedPairs(_conversationPairs).isEmpty() && !_beforeLoad) {
        (void)_moveConversationToAccount();
    } else if (state().selectedChat || _beforeLoad) {
        newChat(); // an anonymous chat with nothing to move, or one still loading
    }
}

QCoro::Task<> ChatCubit::_moveConversationToAccount() {
    const quint64 conversation = _conversation;
    QPointer<ChatCubit> self(this);
    ++_movesInFlight;
    std::optional<ChatInfo> chat;
    bool failed = false;
    try {
        chat = co_await untilClosed(_createChatOnAuth->execute(storedPairs(_conversationPairs)));
    } catch (const std::exception& error) {
        qCWarning(lcChatCubit) << "the conversation could not be moved into the account:"
                               << error.what();
        failed = true;
    }
    if (!self) {
        co_return;
    }
    --_movesInFlight;
    if (conversation == _conversation) {
        if (chat) {
            _update([&](ChatState& s) {
                s.selectedChat = *chat;
                s.chatLoading = false;
            });
        } else if (failed) {
            // The account cannot continue the anonymous chat; it starts a new one.
            newChat();
        }
    }
    _settled.wakeAll();
}

void ChatCubit::close() {
    _authStatus.cancel();
    if (_answer) {
        std::exchange(_answer, nullptr)->supersede();
    }
    Controller::close();
    _settled.wakeAll();
}

} // namespace kavex
