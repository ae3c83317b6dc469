// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/MessageResponse.h"
#include "infrastructure/api/ApiBase.h"

namespace kavex {

// Chats, their stored pairs, the model list and answer reports. Returns raw responses;
// the repository reads them.
class ChatApi {
public:
    explicit ChatApi(std::shared_ptr<ApiBase> api);

    QCoro::Task<HttpResponse> getChats(const QString& userId);
    QCoro::Task<HttpResponse> getChatMessages(const QString& chatId);
    QCoro::Task<HttpResponse> createChatOnAuth(const QString& userId,
                                               const QList<MessageResponse>& messages);
    QCoro::Task<HttpResponse> renameChat(const QString& chatId, const QString& name);
    QCoro::Task<HttpResponse> removeChat(const QString& chatId);
    QCoro::Task<HttpResponse> getModels();
    // FormatError, before anything is sent, when `messageId` is not a decimal integer.
    QCoro::Task<HttpResponse> sendNegativeFeedback(const QString& messageId, const QString& userId);

private:
    std::shared_ptr<ApiBase> _api;
};

} // namespace kavex
