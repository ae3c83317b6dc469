// SPDX-License-Identifier: MIT
#pragma once

#include "app/ModelConfig.h"
#include "providers/Generation.h"

#include <QNetworkAccessManager>

namespace kavex::server {

// Any endpoint that speaks the OpenAI chat-completions protocol with streaming:
// POST {baseUrl}/chat/completions with "stream": true, answered as server-sent events.
class OpenAiProvider : public ModelProvider {
public:
    explicit OpenAiProvider(ProviderConfig config);

    std::unique_ptr<Generation> start(const GenerationRequest& request) override;

    // The request body: earlier turns as user/assistant messages, the picture as an
    // image part of the last user message.
    [[nodiscard]] QByteArray requestBody(const GenerationRequest& request) const;

private:
    ProviderConfig _config;
    QNetworkAccessManager _network;
};

} // namespace kavex::server
