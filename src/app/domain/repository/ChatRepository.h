// SPDX-License-Identifier: MIT
#pragma once

#include "core/Stream.h"
#include "domain/model/ChatInfo.h"
#include "domain/model/GptModel.h"
#include "domain/model/ImageModel.h"
#include "domain/model/MessageResponse.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace kavex {

struct QuestionRequest {
    std::optional<QString> chatId;
    QList<MessageResponse> history;
    std::optional<ImageModel> image;
    QString modelId;
    std::function<void()> onAborted;
    QString prompt;
    QString userId;
};

// Everything about conversations. Answers arrive as a stream of records, each carrying
// the whole answer received so far.
class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    // Lazy: the question goes out when the stream is listened to.
    virtual Stream<MessageResponse> submitRequest(QuestionRequest request) = 0;
    virtual void cancelRequest() = 0;
    // Never fails: any failure yields an empty list.
    virtual QCoro::Task<QList<ChatInfo>> getChatsInfo(QString userId) = 0;
    virtual QCoro::Task<QList<MessageResponse>> getChatMessages(QString chatId) = 0;
    virtual QCoro::Task<ChatInfo> createChatOnAuth(QString userId,
                                                   QList<MessageResponse> pairs) = 0;
    virtual QCoro::Task<> renameChat(QString chatId, QString name) = 0;
    virtual QCoro::Task<> removeChat(QString chatId) = 0;
    virtual QCoro::Task<QList<GptModel>> getModels() = 0;
    virtual QCoro::Task<> sendNegativeFeedback(QString messageId, QString userId) = 0;
};

} // namespace kavex
