// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/ChatRepository.h"
#include "infrastructure/api/ChatApi.h"
#include "infrastructure/api/QueryApi.h"

namespace kavex {

// Each question gets its own answer stream and connection, so that events of a stopped
// or superseded question can only ever reach that question's own (abandoned) stream.
class ChatRepositoryImpl : public ChatRepository {
public:
    ChatRepositoryImpl(std::shared_ptr<ChatApi> chatApi, std::shared_ptr<QueryApi> queryApi);

    Stream<MessageResponse> submitRequest(QuestionRequest request) override;
    void cancelRequest() override;
    QCoro::Task<QList<ChatInfo>> getChatsInfo(QString userId) override;
    QCoro::Task<QList<MessageResponse>> getChatMessages(QString chatId) override;
    QCoro::Task<ChatInfo> createChatOnAuth(QString userId, QList<MessageResponse> pairs) override;
    QCoro::Task<> renameChat(QString chatId, QString name) override;
    QCoro::Task<> removeChat(QString chatId) override;
    QCoro::Task<QList<GptModel>> getModels() override;
    QCoro::Task<> sendNegativeFeedback(QString messageId, QString userId) override;

private:
    std::shared_ptr<ChatApi> _chatApi;
    std::shared_ptr<QueryApi> _queryApi;
};

} // namespace kavex
