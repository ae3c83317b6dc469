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

// The answer so far of a running pair, and the chat it was asked in (empty: a new one).
struct AnswerProgress {
    qint64 pairId = 0;
    QString responseSoFar;
    QString chatId;
};

// A pair begun and never completed: the server stopped while its answer was running.
struct UnfinishedPair {
    qint64 id = 0;
    QString question;
    QString response;
    QString targetChatId;
};

// A signed-in app or browser. Its key is known only to the device; the id names it on
// the account page.
struct DeviceRecord {
    QString id;
    QString accountId;
    QString kind;         // "app" or "web"
    QDateTime createdAt;  // UTC
    QDateTime lastSeenAt; // UTC

    bool operator==(const DeviceRecord&) const = default;
};

// The outcome of finishing an answer: the chat the pair went to.
struct CompletedPair {
    ChatRecord chat;
    bool isNewChat = false;
};

} // namespace kavex::server
