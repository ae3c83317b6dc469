// SPDX-License-Identifier: MIT
#include "providers/OpenAiProvider.h"

#include "providers/OpenAiGeneration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kavex::server {

// Turns a GenerationRequest into one streaming chat-completions POST and wraps the network reply
// in an OpenAiGeneration. start() builds the headers and takes the JSON from requestBody(), which
// reads only the request and the stored config. The reply goes on with a copy or reference of the
// same config, so URL, key and token limit all come from one place. No answer is read here: the
// reply is handed over as soon as it is posted.
OpenAiProvider::OpenAiProvider(ProviderConfig config)
    : _config(std::move(config)) {
    while (_config.baseUrl.endsWith(u'/')) {
        _config.baseUrl.chop(1);
    }
}

QByteArray OpenAiProvider::requestBody(const GenerationRequest& request) const {
    QJsonArray messages;
    for (const GenerationTurn& turn : request.history) {
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"), turn.question}});
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                    {QStringLiteral("content"), turn.answer}});
    }
    // Without a picture, content stays a plain string; with one it becomes an array of a text part
    // and an image part.
    QJsonValue content = request.prompt;
    if (request.image) {
        const QString dataUrl = QStringLiteral("data:%1;base64,%2")
                                    .arg(QString::fromLatin1(request.image->contentType),
                                         QString::fromLatin1(request.image->bytes.toBase64()));
        content = QJsonArray{
            QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                        {QStringLiteral("text"), request.prompt}},
            QJsonObject{
                {QStringLiteral("type"), QStringLiteral("image_url")},
                {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), dataUrl}}}},
        };
    }
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), content}});
    QJsonObject body{{QStringLiteral("model"), request.model},
                     {QStringLiteral("stream"), true},
                     {QStringLiteral("messages"), messages}};
    // Zero or less leaves max_tokens out of the body, so the endpoint applies its own limit.
    if (_config.maxTokens > 0) {
        body.insert(QStringLiteral("max_tokens"), _config.maxTokens);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::unique_ptr<Generation> OpenAiProvider::start(const GenerationRequest& request) {
    QNetworkRequest http(QUrl(_config.baseUrl + QStringLiteral("/chat/completions")));
    http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    http.setRawHeader("Accept", "text/event-stream");
    if (!_config.apiKey.isEmpty()) {
        http.setRawHeader("Authorization", "Bearer " + _config.apiKey.toUtf8());
    }
    // Qt then hands back a 3xx reply as it is instead of following it, so the key and the question
    // are not sent on to another address.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = _network.post(http, requestBody(request));
    return std::make_unique<OpenAiGeneration>(reply, _config);
}

} // namespace kavex::server
