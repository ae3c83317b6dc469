// SPDX-License-Identifier: MIT
#include "application/use_case/chat/SendGptMessageUseCase.h"

#include "domain/model/UserEvents.h"

namespace kavex {

namespace {

// Sends a question and relays the growing answer to whoever listens. execute() only packs its
// arguments into a QuestionSource; each listen() then makes its own Run and starts a coroutine
// that waits for the user id, reads the selected model, reports the action and submits the
// request, in that order. The Run is the shared state: the returned subscription holds it strongly
// and the answer callbacks only weakly, so once it is released they find nothing to deliver to. A
// failed id lookup goes to onError, while a missing model ends the stream through onDone.
struct Question {
    std::optional<QString> chatId;
    QList<MessageResponse> history;
    std::optional<ImageModel> image;
    QString prompt;
};

// Owned by the listener's subscription: cancelling it drops the answer and nothing more
// is done for this question.
class QuestionSource : public StreamSource<MessageResponse> {
public:
    QuestionSource(SendGptMessageUseCase::Collaborators c, Question q)
        : _c(std::move(c))
        , _question(std::move(q)) {}

    // A QCoro task starts at once, so start() runs up to its first real suspension before this
    // returns. The listener can therefore hear an error or the end before it holds the
    // subscription.
    Subscription listen(StreamListener<MessageResponse> listener) override {
        auto run = std::make_shared<Run>();
        run->listener = std::move(listener);
        (void)start(run, _c, _question);
        return Subscription([run] {
            run->cancelled = true;
            run->answer.cancel();
        });
    }

private:
    struct Run {
        StreamListener<MessageResponse> listener;
        Subscription answer;
        // Needed while the id is awaited: answer is still empty then, so cancelling it alone would
        // not keep the request from being sent.
        bool cancelled = false;
    };

    // Static, with its arguments taken by value, so the frame stays valid if the source is
    // destroyed during the wait. The history trimmed below is this frame's copy; another listen()
    // starts from the full one.
    static QCoro::Task<> start(std::shared_ptr<Run> run, SendGptMessageUseCase::Collaborators c,
                               Question q) {
        QString userId;
        try {
            userId = co_await c.userId->execute();
        } catch (...) {
            if (!run->cancelled && run->listener.onError) {
                run->listener.onError(std::current_exception());
            }
            co_return;
        }
        if (run->cancelled) {
            co_return;
        }
        // Read after the wait, so a selection changed while the id was being fetched is the one
        // used.
        const std::optional<GptModel> model = c.selectedModel->execute();
        if (!model) {
            if (run->listener.onDone) {
                run->listener.onDone();
            }
            co_return;
        }
        c.sendUserAction->execute(UserEvents::askQuestion(model->id));

        // Captures the use case and not the Run, so the abort callback can refresh the profile
        // even after the listener has gone.
        auto refetchProfile = [userInfo = c.userInfo] { (void)userInfo->execute(); };
        // A pair the backend never stored (id 0) is not part of the conversation it holds.
        q.history.removeIf([](const MessageResponse& pair) { return pair.id == 0; });
        // An answer the backend stops may still count against the quota: the profile is read again.
        QuestionRequest request{.chatId = q.chatId,
                                .history = q.history,
                                .image = q.image,
                                .modelId = model->id,
                                .onAborted = refetchProfile,
                                .prompt = q.prompt,
                                .userId = userId};
        // The Run owns answer; callbacks holding the Run strongly could keep the two alive through
        // each other.
        std::weak_ptr<Run> weak = run;
        run->answer = c.chats->submitRequest(std::move(request))
                          .listen(
                              [weak](const MessageResponse& record) {
                                  if (auto r = weak.lock(); r && r->listener.onData) {
                                      r->listener.onData(record);
                                  }
                              },
                              [weak](std::exception_ptr error) {
                                  if (auto r = weak.lock(); r && r->listener.onError) {
                                      r->listener.onError(error);
                                  }
                              },
                              [weak, refetchProfile] {
                                  // The profile is read after the listener has heard of the end,
                                  // and also when it gave no onDone. The error callback above does
                                  // not read it.
                                  if (auto r = weak.lock()) {
                                      if (r->listener.onDone) {
                                          r->listener.onDone();
                                      }
                                      refetchProfile();
                                  }
                              });
    }

    SendGptMessageUseCase::Collaborators _c;
    Question _question;
};

} // namespace

SendGptMessageUseCase::SendGptMessageUseCase(
    std::shared_ptr<ChatRepository> chats, std::shared_ptr<GetUserIdUseCase> userId,
    std::shared_ptr<GetSelectedGptModelUseCase> selectedModel,
    std::shared_ptr<SendUserActionUseCase> sendUserAction,
    std::shared_ptr<GetUserInfoUseCase> userInfo)
    : _c{std::move(chats), std::move(userId), std::move(selectedModel), std::move(sendUserAction),
         std::move(userInfo)} {}

Stream<MessageResponse> SendGptMessageUseCase::execute(std::optional<QString> chatId,
                                                       QList<MessageResponse> history,
                                                       std::optional<ImageModel> image,
                                                       QString prompt) {
    return Stream<MessageResponse>(std::make_shared<QuestionSource>(
        _c, Question{std::move(chatId), std::move(history), std::move(image), std::move(prompt)}));
}

} // namespace kavex
