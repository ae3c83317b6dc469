// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "providers/Generation.h"

#include <socketio/Value.h>
#include <variant>

namespace kavex::server {

// A checked "/query" body.
struct QueryRequest {
    QString prompt;
    QString model;
    QString userId;
    QString chatId; // empty for a new conversation
    QString sourceType;
    std::optional<ImageRecord> image; // id not yet given
    QList<GenerationTurn> history;
};

// Why the question was refused: a code for programs and a Russian sentence for the user.
struct QueryRefusal {
    QString code;
    QString message;
};

// Checks the one argument {"body": {…}} against the limits and the configured models.
[[nodiscard]] std::variant<QueryRequest, QueryRefusal> parseQuery(const sio::Args& args,
                                                                  const ServerConfig& config);

// JPEG, PNG, WebP or GIF by their first bytes; empty for anything else.
[[nodiscard]] QByteArray imageContentType(const QByteArray& bytes);

// A new chat's name: the question's first non-empty line, spaces collapsed, cut at a
// word boundary to at most 60 characters.
[[nodiscard]] QString chatNameFromQuestion(const QString& question);

} // namespace kavex::server
