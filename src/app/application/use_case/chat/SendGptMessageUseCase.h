// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetUserIdUseCase.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "application/use_case/logging/SendUserActionUseCase.h"
#include "application/use_case/user/GetUserInfoUseCase.h"
#include "domain/repository/ChatRepository.h"

namespace kavex {

// Sends a question with the current user id and the selected model, reports
// "ask_question", and streams the growing answer. Without a selected model the stream
// ends at once. The profile is fetched again when the answer ends or is stopped. Pairs
// without a backend id are left out of the history.
class SendGptMessageUseCase {
public:
    SendGptMessageUseCase(std::shared_ptr<ChatRepository> chats,
                          std::shared_ptr<GetUserIdUseCase> userId,
                          std::shared_ptr<GetSelectedGptModelUseCase> selectedModel,
                          std::shared_ptr<SendUserActionUseCase> sendUserAction,
                          std::shared_ptr<GetUserInfoUseCase> userInfo);

    // Lazy: nothing happens until the stream is listened to.
    [[nodiscard]] Stream<MessageResponse> execute(std::optional<QString> chatId,
                                                  QList<MessageResponse> history,
                                                  std::optional<ImageModel> image, QString prompt);

    struct Collaborators {
        std::shared_ptr<ChatRepository> chats;
        std::shared_ptr<GetUserIdUseCase> userId;
        std::shared_ptr<GetSelectedGptModelUseCase> selectedModel;
        std::shared_ptr<SendUserActionUseCase> sendUserAction;
        std::shared_ptr<GetUserInfoUseCase> userInfo;
    };

private:
    Collaborators _c;
};

} // namespace kavex
