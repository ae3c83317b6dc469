// SPDX-License-Identifier: MIT
#include "ChatPairs.h"

#include "CliError.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "core/Errors.h"

namespace kavex::cli {

// Fetches a chat's pairs through the registered use case and turns a 404 into a CliError naming
// the id; other ApiErrors pass on unchanged to the caller.
QCoro::Task<QList<MessageResponse>> chatPairs(ServiceRegistry& registry, QString chatId) {
    try {
        co_return co_await registry.get<GetChatMessagesUseCase>()->execute(chatId);
    } catch (const ApiError& error) {
        if (error.httpStatus() == 404) {
            throw CliError(QStringLiteral("no chat with id %1").arg(chatId));
        }
        throw;
    }
}

} // namespace kavex::cli
