// SPDX-License-Identifier: MIT
#include "AskCommand.h"

#include "AnswerPrinter.h"
#include "CliError.h"
#include "FixedModelRepository.h"
#include "ImageFile.h"
#include "InterruptWatcher.h"
#include "application/functions/GptModelChoice.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/chat/SendGptMessageUseCase.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "application/use_case/user/GetUserInfoStreamUseCase.h"
#include "domain/model/AnswerRefusal.h"

#include <QEventLoop>
#include <QTimer>

namespace kavex::cli {

// Runs one question from its inputs to an exit status. run() gathers the image, the chat's history
// and the model, and _stream() sends them; _receive() then blocks in a local event loop until the
// answer is over, and _report() turns the outcome into a status or an exception. A failed answer
// is carried in Received rather than thrown at once, so the printed text is closed off first. The
// registry and both text streams are held by reference and must outlive the command and its
// coroutine.
AskCommand::AskCommand(ServiceRegistry& registry, QTextStream& out, QTextStream& err)
    : _registry(registry)
    , _out(out)
    , _err(err) {}

// A requested id is matched against the visible models alone and is not stored. Without one, the
// stored choice is settled against the same list and written back when needsStoring says so.
QCoro::Task<GptModel> AskCommand::settleModel(ServiceRegistry& registry,
                                              std::optional<QString> requestedId) {
    const QList<GptModel> visible =
        GptModelChoice::filterModels(co_await registry.get<GetGptModelsUseCase>()->execute());
    if (requestedId) {
        for (const GptModel& model : visible) {
            if (model.id == *requestedId) {
                co_return GptModel(model);
            }
        }
        throw CliError(QStringLiteral("no model with id %1 is offered (see: kavex-cli models)")
                           .arg(*requestedId));
    }
    const auto settled = GptModelChoice::settleSelection(
        visible, registry.get<GetSelectedGptModelUseCase>()->execute());
    if (!settled.model) {
        throw CliError(QStringLiteral("the backend offers no model"));
    }
    if (settled.needsStoring) {
        co_await registry.get<ChangeGptModelTypeUseCase>()->execute(*settled.model);
    }
    co_return GptModel(*settled.model);
}

// The options are taken by value because the coroutine can suspend while the caller's own copy
// goes away. The image is loaded before the first request, so a load that throws leaves the
// backend unasked.
QCoro::Task<int> AskCommand::run(Options options) {
    std::optional<ImageModel> image;
    if (options.imagePath) {
        image = ImageFile::load(*options.imagePath);
    }
    QList<MessageResponse> history;
    if (options.chatId) {
        try {
            history = co_await _registry.get<GetChatMessagesUseCase>()->execute(*options.chatId);
        } catch (const ApiError& error) {
            // A 404 here means the id given by the user; other API errors pass through unchanged.
            if (error.httpStatus() == 404) {
                throw CliError(QStringLiteral("no chat with id %1").arg(*options.chatId));
            }
            throw;
        }
    }
    const GptModel model = co_await settleModel(_registry, options.modelId);
    co_return _stream(options.chatId, history, image, options.question, model);
}

int AskCommand::_stream(const std::optional<QString>& chatId, const QList<MessageResponse>& history,
                        const std::optional<ImageModel>& image, const QString& question,
                        const GptModel& model) {
    // The use case gets a model source built around the settled model instead of the registered
    // one, so a requested model applies to this question although it was not stored.
    SendGptMessageUseCase send(
        _registry.get<ChatRepository>(), _registry.get<GetUserIdUseCase>(),
        std::make_shared<GetSelectedGptModelUseCase>(std::make_shared<FixedModelRepository>(model)),
        _registry.get<SendUserActionUseCase>(), _registry.get<GetUserInfoUseCase>());

    // The answer's end starts a profile fetch; exiting under it would cut it off.
    int profileOutcomes = 0;
    QEventLoop settling;
    // Subscribed before the question is sent, so that no outcome is missed. The callback refers to
    // the counter and the loop, which are declared earlier and so destroyed later.
    Subscription profiles = _registry.get<GetUserInfoStreamUseCase>()->execute().listen(
        [&](const std::optional<UserInfo>&) {
            if (++profileOutcomes >= 2) {
                settling.quit();
            }
        });

    const Received received = _receive(send.execute(chatId, history, image, question));
    // quit() does nothing to a loop that is not running yet, so outcomes that came during the
    // answer are checked by count. The timer bounds the wait when the second one does not come.
    if (!received.failure && profileOutcomes < 2) {
        QTimer::singleShot(kProfileSettleMs, &settling, &QEventLoop::quit);
        settling.exec();
    }
    return _report(received, chatId);
}

AskCommand::Received AskCommand::_receive(Stream<MessageResponse> answers) {
    auto cancel = _registry.get<CancelGptMessageUseCase>();
    AnswerPrinter printer(_out);
    Received received;
    QEventLoop loop;
    InterruptWatcher watcher;
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The first Ctrl+C asks for the stop but keeps the loop running, so the stream can still end
    // by itself within the grace period; the timer ends the wait otherwise.
    QObject::connect(&watcher, &InterruptWatcher::interrupted, &loop, [&] {
        if (received.interrupted) {
            loop.quit(); // a second Ctrl+C does not wait any longer
            return;
        }
        received.interrupted = true;
        cancel->execute();
        grace.start(kAbortGraceMs);
    });

    Subscription answer = answers.listen(
        [&](const MessageResponse& record) {
            // Each record replaces the one before; _report() reads the chat from the last.
            received.latest = record;
            printer.show(record.response);
        },
        [&](std::exception_ptr error) {
            received.failure = std::move(error);
            loop.quit();
        },
        [&] { loop.quit(); });
    loop.exec();
    // After a second Ctrl+C or the grace timeout the stream may still be live, and its callbacks
    // refer to locals of this method.
    answer.cancel();
    printer.finish();
    return received;
}

int AskCommand::_report(const Received& received, const std::optional<QString>& chatId) {
    // Checked before the failure, so an error that follows the stop is not reported as one. 130 is
    // the shell's convention for SIGINT, 128 + 2.
    if (received.interrupted) {
        _err << "kavex-cli: stopped\n";
        _err.flush();
        return 130;
    }
    if (received.failure) {
        try {
            // Rethrown here to sort it by type; what neither handler matches goes on to the
            // caller.
            std::rethrow_exception(received.failure);
        } catch (const AnswerRefusal& refusal) {
            throw CliError(refusal.userMessage()); // the backend's words, for the user
        } catch (const ApiError& error) {
            if (error.cause() == ApiError::Cause::Timeout) {
                throw CliError(
                    QStringLiteral("the backend stopped answering (%1)").arg(error.message()));
            }
            throw;
        }
    }
    if (!received.latest) {
        throw CliError(QStringLiteral("the backend sent no answer"));
    }
    // The chat named by the last record wins over the one asked for; with neither, no chat line is
    // printed.
    const std::optional<QString> storedIn =
        received.latest->chatInfo ? std::optional(received.latest->chatInfo->id) : chatId;
    if (storedIn) {
        _out << "chat: " << *storedIn << '\n';
    }
    _out.flush();
    return 0;
}

} // namespace kavex::cli
