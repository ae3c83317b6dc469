// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"
#include "core/ReplaySubject.h"
#include "core/StreamController.h"
#include "domain/repository/ChatRepository.h"
#include "domain/repository/ConfigRepository.h"
#include "domain/repository/GptModelRepository.h"
#include "domain/repository/LocalUserRepository.h"
#include "domain/repository/LoggerRepository.h"
#include "domain/repository/OAuthRepository.h"
#include "domain/repository/RemoteUserRepository.h"
#include "presentation/controllers/FeedbackNotifier.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

#include <chrono>
#include <deque>
#include <map>

namespace kavex::test {

using namespace std::chrono_literals;

// The fakes' pauses still waiting: a test that ends meanwhile drains them, or the suspended
// callers, and what they hold, would never be freed.
inline int& fakePausesInFlight() {
    // A static local of an inline function is one object for the whole program, so all the files
    // that include this header share the count.
    static int count = 0;
    return count;
}

inline QCoro::Task<> fakePause(std::chrono::milliseconds delay) {
    // QCoro tasks start running when called, so the pause is counted before the caller suspends.
    ++fakePausesInFlight();
    co_await QCoro::sleepFor(delay);
    --fakePausesInFlight();
}

// Runs the event loop until every pause has ended (at most a few seconds).
inline void drainFakePauses() {
    QElapsedTimer waited;
    waited.start();
    // Pauses begun by callers that resume inside this loop are counted as well, so a chain of them
    // is drained too. The limit of 5000 ms keeps a pause that never resumes from hanging the test.
    while (fakePausesInFlight() > 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Scripted per test: each question gets a stream the test feeds; loads answer from the
// maps below after `delay`, or fail when an entry is missing. Like the real repositories,
// the fakes keep themselves alive across a pause: a caller may drop them meanwhile.
class FakeChatRepository
    : public ChatRepository
    , public std::enable_shared_from_this<FakeChatRepository> {
public:
    // Grows in step with `answers`: the stream for requests[i] is fed through answers[i].
    std::vector<QuestionRequest> requests;
    // A reference to an element may dangle after the next question, because the vector can
    // reallocate; index it again instead.
    std::vector<StreamController<MessageResponse>> answers;
    int cancels = 0;
    QList<ChatInfo> chats;
    std::map<QString, QList<MessageResponse>> chatMessages;
    // Per chat id, with 5 ms for the others. With 50 ms for chat A alone, a load of A followed at
    // once by one of B finishes B first, which lets a test check late answers.
    std::map<QString, std::chrono::milliseconds> messageDelays;
    QList<GptModel> models;
    bool modelsFail = false;
    // While empty, createChatOnAuth() fails as if offline.
    std::optional<ChatInfo> chatOnAuth;
    QList<QList<MessageResponse>> movedConversations;
    // A rename is kept as "id=name", so renaming c1 to Trip gives "c1=Trip"; the other two lists
    // hold bare ids.
    QStringList renamed, removed, feedback;
    bool writesFail = false;

    Stream<MessageResponse> submitRequest(QuestionRequest request) override {
        requests.push_back(std::move(request));
        answers.emplace_back();
        return answers.back().stream();
    }
    // Only counts: the stream of the question stays open until the test ends it.
    void cancelRequest() override { ++cancels; }
    QCoro::Task<QList<ChatInfo>> getChatsInfo(QString) override {
        // Needs the fake to be owned by a shared_ptr, as with std::make_shared; otherwise this
        // throws std::bad_weak_ptr.
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        co_return QList<ChatInfo>(chats); // a copy: co_return moves from lvalues
    }
    QCoro::Task<QList<MessageResponse>> getChatMessages(QString chatId) override {
        // The delay is fixed before the pause, while the messages are looked up after it, so a
        // test can still change the entry while the load is pending.
        const auto delay = messageDelays.contains(chatId) ? messageDelays.at(chatId) : 5ms;
        const auto self = shared_from_this();
        co_await fakePause(delay);
        if (!chatMessages.contains(chatId)) {
            throw ApiError(ApiError::Cause::Status, 404, QStringLiteral("no such chat"));
        }
        co_return QList<MessageResponse>(chatMessages.at(chatId));
    }
    QCoro::Task<ChatInfo> createChatOnAuth(QString, QList<MessageResponse> pairs) override {
        // Noted before the pause and the check, so an attempt that fails is recorded too.
        movedConversations.append(pairs);
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        if (!chatOnAuth) {
            throw ApiError(ApiError::Cause::Network, 0, QStringLiteral("offline"));
        }
        co_return ChatInfo(*chatOnAuth);
    }
    QCoro::Task<> renameChat(QString chatId, QString name) override {
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        // Comes before the append, so a refused rename leaves no trace in `renamed`. The flag is
        // read after the pause and may be switched while the write is pending.
        failWrites();
        renamed.append(chatId + QLatin1Char('=') + name);
    }
    QCoro::Task<> removeChat(QString chatId) override {
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        failWrites();
        removed.append(chatId);
    }
    QCoro::Task<QList<GptModel>> getModels() override {
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        // Read after the pause, so it decides the outcome of a load already under way.
        if (modelsFail) {
            throw ApiError(ApiError::Cause::Network, 0, QStringLiteral("offline"));
        }
        co_return QList<GptModel>(models);
    }
    QCoro::Task<> sendNegativeFeedback(QString messageId, QString) override {
        // There is no pause here: the id is recorded by the time the call returns, and writesFail
        // has no effect.
        feedback.append(messageId);
        co_return;
    }

private:
    // Called from within the coroutines, so the exception reaches whoever awaits the task, not the
    // code that merely calls the method.
    void failWrites() const {
        if (writesFail) {
            throw ApiError(ApiError::Cause::Status, 500, QStringLiteral("refused"));
        }
    }
};

class FakeLocalUserRepository : public LocalUserRepository {
public:
    // Assigning this directly sets up a signed-in user without announcing it on the stream;
    // setRealUserId() does both.
    std::optional<QString> realId;
    // Must match the value tempStream starts with, or the getter and the stream would disagree
    // from the beginning.
    std::optional<QString> tempId = QStringLiteral("temp-user-c1");
    // The account-id stream speaks only once the id is set or cleared during the run.
    ReplaySubject<std::optional<QString>> realStream;
    ReplaySubject<std::optional<QString>> tempStream{
        std::optional<QString>(QStringLiteral("temp-user-c1"))};

    [[nodiscard]] std::optional<QString> getRealUserId() const override { return realId; }
    QCoro::Task<> setRealUserId(std::optional<QString> id) override {
        // Stored before the stream speaks, so a listener that calls getRealUserId() finds the new
        // id. Passing an empty optional clears it.
        realId = id;
        realStream.add(id);
        co_return;
    }
    [[nodiscard]] std::optional<QString> getTempUserId() const override { return tempId; }
    QCoro::Task<> setTempUserId(QString id) override {
        tempId = id;
        tempStream.add(id);
        co_return;
    }
    [[nodiscard]] Stream<std::optional<QString>> realUserIdStream() override {
        return realStream.stream();
    }
    [[nodiscard]] Stream<std::optional<QString>> tempUserIdStream() override {
        return tempStream.stream();
    }
};

class FakeRemoteUserRepository
    : public RemoteUserRepository
    , public std::enable_shared_from_this<FakeRemoteUserRepository> {
public:
    std::map<QString, UserInfo> profiles; // by user id
    // Starts out with an empty optional, meaning no profile yet.
    ReplaySubject<std::optional<UserInfo>> infoStream{std::optional<UserInfo>()};
    int fetches = 0;

    QCoro::Task<std::optional<UserInfo>> getUserInfo(QString userId) override {
        // Goes through fetchUserInfo(), so it also counts in `fetches` and publishes on
        // infoStream.
        co_return (co_await fetchUserInfo(std::move(userId))).profile;
    }
    QCoro::Task<ProfileFetch> fetchUserInfo(QString userId) override {
        ++fetches;
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        ProfileFetch outcome;
        // An unknown id is not an error: the profile keeps its default and is published and
        // returned like that.
        if (profiles.contains(userId)) {
            outcome.profile = profiles.at(userId);
        }
        infoStream.add(outcome.profile);
        co_return outcome;
    }
    [[nodiscard]] Stream<std::optional<UserInfo>> getUserInfoStream() override {
        return infoStream.stream();
    }
};

class FakeGptModelRepository : public GptModelRepository {
public:
    // Seeds the getter's value and the stream's first value from the same argument, so the two
    // agree from the start.
    explicit FakeGptModelRepository(std::optional<GptModel> stored = {})
        : selection(stored)
        , subject(stored) {}
    std::optional<GptModel> selection;
    ReplaySubject<std::optional<GptModel>> subject;
    QList<GptModel> writes;

    [[nodiscard]] std::optional<GptModel> gptModel() const override { return selection; }
    [[nodiscard]] Stream<std::optional<GptModel>> modelStream() const override {
        return subject.stream();
    }
    QCoro::Task<> setModel(GptModel model) override {
        selection = model;
        // Keeps each write in order, repeats included, so a test can tell a second write of the
        // same model from none.
        writes.append(model);
        subject.add(model);
        co_return;
    }
};

class FakeOAuthRepository : public OAuthRepository {
public:
    // The fake emits nothing by itself; a test feeds the user ids here.
    BroadcastSubject<QString> ids;
    [[nodiscard]] Stream<QString> userIdStream() override { return ids.stream(); }
};

class FakeConfigRepository
    : public ConfigRepository
    , public std::enable_shared_from_this<FakeConfigRepository> {
public:
    // Must be set for getConfig() to succeed; while empty, the call fails as if offline. It is
    // read after the pause.
    std::optional<AppConfig> config;
    QCoro::Task<AppConfig> getConfig() override {
        const auto self = shared_from_this();
        co_await fakePause(5ms);
        if (!config) {
            throw ApiError(ApiError::Cause::Network, 0, QStringLiteral("offline"));
        }
        co_return AppConfig(*config);
    }
};

class FakeLoggerRepository : public LoggerRepository {
public:
    QStringList events;
    // Only the name is kept; the rest of the event is dropped.
    void logEvent(const UserEvent& event) override { events.append(event.name); }
};

// Collects the toasts instead of showing them.
class RecordingNotifier : public FeedbackNotifier {
public:
    // Texts in the order they were raised, errors apart from feedback.
    QStringList errors, feedback;
    void showError(const QString& text) override { errors.append(text); }
    void showFeedback(const QString& text) override { feedback.append(text); }
};

} // namespace kavex::test
