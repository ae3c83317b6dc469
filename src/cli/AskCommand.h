// SPDX-License-Identifier: MIT
#pragma once

#include "core/ServiceRegistry.h"
#include "core/Stream.h"
#include "domain/model/GptModel.h"
#include "domain/model/ImageModel.h"
#include "domain/model/MessageResponse.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

#include <exception>
#include <optional>

namespace kavex::cli {

// `ask`: sends one question and streams its answer to stdout, then names the chat it
// was stored in. Ctrl+C stops the answer on the backend and ends with status 130.
class AskCommand {
public:
    struct Options {
        QString question;
        std::optional<QString> chatId;
        std::optional<QString> modelId;
        std::optional<QString> imagePath;
    };

    // How long an interrupted question waits for the backend to confirm the stop.
    static constexpr int kAbortGraceMs = 3000;
    // How long the profile fetch that follows an answer may take before the exit.
    static constexpr int kProfileSettleMs = 2000;

    AskCommand(ServiceRegistry& registry, QTextStream& out, QTextStream& err);

    QCoro::Task<int> run(Options options);

    // The stored model when it is still offered, else the default the model controller
    // would settle on (stored as it would store it); throws CliError when none is offered.
    static QCoro::Task<GptModel> settleModel(ServiceRegistry& registry,
                                             std::optional<QString> requestedId);

private:
    // What came of one answer.
    struct Received {
        std::optional<MessageResponse> latest;
        std::exception_ptr failure;
        bool interrupted = false;
    };

    int _stream(const std::optional<QString>& chatId, const QList<MessageResponse>& history,
                const std::optional<ImageModel>& image, const QString& question,
                const GptModel& model);
    // Prints the answer as it streams until it ends, fails or Ctrl+C stops it.
    Received _receive(Stream<MessageResponse> answers);
    // The exit status for the answer; a failure is thrown for the user to read.
    int _report(const Received& received, const std::optional<QString>& chatId);

    ServiceRegistry& _registry;
    QTextStream& _out;
    QTextStream& _err;
};

} // namespace kavex::cli
