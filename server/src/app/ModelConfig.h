// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kavex::server {

// One model offered to the client, and which provider answers for it.
struct ModelConfig {
    QString id;
    QString title;
    QString svg;
    double stars = 0;
    int take = 0;
    std::optional<QString> description;
    bool image = false;
    bool deprecated = false;
    QString provider;
    // The name the provider knows the model by; the id when not given.
    QString upstreamModel;

    // The client's wire form: "title", "id", "svg", "stars", "take", "description",
    // "image", "deprecated".
    [[nodiscard]] QJsonObject toJson() const;
};

// How a provider is reached. "demo" needs nothing; "openai" needs a base URL.
struct ProviderConfig {
    QString name;
    QString type;
    QString baseUrl;
    QString apiKey;
    int connectTimeoutMs = 30000;
    // Longest silence allowed between two pieces of a streamed answer.
    int idleTimeoutMs = 60000;
    int maxTokens = 0; // 0: the upstream's default
};

} // namespace kavex::server
