// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kavex::server {

struct ChatRecord {
    QString id;
    QString userId;
    QString name;
    QDateTime createdAt; // UTC
    QDateTime updatedAt; // UTC

    bool operator==(const ChatRecord&) const = default;
};

// One stored question/answer pair; imageId is set when a picture came with the question.
struct PairRecord {
    qint64 id = 0;
    QString chatId;
    QString question;
    QString response;
    std::optional<QString> imageId;

    bool operator==(const PairRecord&) const = default;
};

// A question/answer pair handed in whole (an anonymous conversation moved into an account).
struct PairDraft {
    QString question;
    QString response;
};

struct ImageRecord {
    QString id;
    QByteArray contentType;
    QByteArray bytes;
};

// A website account. The password is kept only as a PBKDF2 digest with its own salt.
struct AccountRecord {
    QString id;
    QString email;
    QString name;
    QByteArray passwordHash;
    QByteArray passwordSalt;
    int passwordIterations = 0;
};

// A pair begun and never completed: the server stopped while its answer was running.
struct UnfinishedPair {
    qint64 id = 0;
    QString question;
    QString response;
    QString targetChatId;
};

// The outcome of finishing an answer: the chat the pair went to.
struct CompletedPair {
    ChatRecord chat;
    bool isNewChat = false;
};

} // namespace kavex::server
