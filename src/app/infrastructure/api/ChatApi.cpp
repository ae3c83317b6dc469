// SPDX-License-Identifier: MIT
#include "infrastructure/api/ChatApi.h"

#include "core/Errors.h"
#include "core/JsonWriter.h"

#include <QUrl>

namespace kavex {

namespace {

// Ids become one path segment each, never more.
QString segment(const QString& id) {
    // Encodes "/" as well, so "a/b" becomes "a%2Fb" and cannot add a path level. ApiBase::send
    // sets the path in tolerant mode, which keeps these escapes as they are.
    return QString::fromUtf8(QUrl::toPercentEncoding(id));
}

} // namespace

ChatApi::ChatApi(std::shared_ptr<ApiBase> api)
    : _api(std::move(api)) {}

QCoro::Task<HttpResponse> ChatApi::getChats(const QString& userId) {
    // The joined path is a temporary that is gone once this function returns. That works because
    // QCoro tasks start at once and ApiBase::send has finished with the path before its first
    // wait.
    return _api->getData(QStringLiteral("/chats/") + segment(userId));
}

QCoro::Task<HttpResponse> ChatApi::getChatMessages(const QString& chatId) {
    return _api->getData(QStringLiteral("/chat_messages/") + segment(chatId));
}

QCoro::Task<HttpResponse> ChatApi::createChatOnAuth(const QString& userId,
                                                    const QList<MessageResponse>& messages) {
    QList<QByteArray> items;
    items.reserve(messages.size());
    // Keeps the order of the pairs and sends only three fields of each; chatInfo and imageUrl stay
    // behind.
    for (const MessageResponse& m : messages) {
        items.append(JsonWriter()
                         .add(u"id", m.id)
                         .add(u"question", m.question)
                         .add(u"response", m.response)
                         .toJson());
    }
    // The items are JSON texts already, so their array goes in through addRaw and not as a string
    // value.
    return _api->postData(
        QStringLiteral("/chats"),
        JsonWriter().add(u"userId", userId).addRaw(u"messages", JsonWriter::array(items)).toJson());
}

QCoro::Task<HttpResponse> ChatApi::renameChat(const QString& chatId, const QString& name) {
    return _api->putData(QStringLiteral("/chats/") + segment(chatId),
                         JsonWriter().add(u"name", name).toJson());
}

QCoro::Task<HttpResponse> ChatApi::removeChat(const QString& chatId) {
    return _api->deleteData(QStringLiteral("/chats/") + segment(chatId));
}

QCoro::Task<HttpResponse> ChatApi::getModels() {
    return _api->getData(QStringLiteral("/get_models"),
                         {{QStringLiteral("sourceType"), QStringLiteral("mac")}});
}

QCoro::Task<HttpResponse> ChatApi::sendNegativeFeedback(const QString& messageId,
                                                        const QString& userId) {
    // The backend gets the id as a number: "42" is sent as 42. Empty text, "12a" and values beyond
    // 64 bits all leave ok false.
    bool ok = false;
    const qint64 id = messageId.toLongLong(&ok, 10);
    if (!ok) {
        throw FormatError(QStringLiteral("Message id is not a decimal integer"));
    }
    // This method is a coroutine, unlike its neighbours, so the FormatError above is kept in the
    // task and reaches the caller when it awaits, not at the call.
    co_return co_await _api->postData(
        QStringLiteral("/message_quality"),
        JsonWriter().add(u"userId", userId).add(u"messageId", id).toJson());
}

} // namespace kavex
