// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"

namespace kavex::server {

// Chats and their question/answer pairs, kept for any user id. A pair is begun when its
// question arrives (so that its id can be announced) and becomes visible only once it is
// completed; a begun pair that is never completed is discarded.
class ChatStore {
public:
    virtual ~ChatStore() = default;

    // Newest activity first.
    [[nodiscard]] virtual QList<ChatRecord> chatsOf(const QString& userId) = 0;
    [[nodiscard]] virtual std::optional<ChatRecord> chat(const QString& chatId) = 0;
    // Completed pairs in conversation order.
    [[nodiscard]] virtual QList<PairRecord> pairsOf(const QString& chatId) = 0;
    virtual ChatRecord createChat(const QString& userId, const QString& name,
                                  const QList<PairDraft>& pairs) = 0;
    virtual bool renameChat(const QString& chatId, const QString& name) = 0;
    virtual bool removeChat(const QString& chatId) = 0;

    // Returns the new pair's id; the picture, when given, is stored with it.
    virtual qint64 beginPair(const QString& userId, const QString& question, const QString& model,
                             const std::optional<ImageRecord>& image) = 0;
    // Stores the answer and files the pair in chatId, or in a new chat named newChatName
    // when chatId is empty or that chat no longer exists.
    virtual CompletedPair completePair(qint64 pairId, const QString& response,
                                       const QString& chatId, const QString& newChatName) = 0;
    virtual void discardPair(qint64 pairId) = 0;
    // Keeps the answer so far of a begun pair and the chat it was asked in (empty for a new
    // one), so that a crash loses nothing the user has seen.
    virtual void saveProgress(qint64 pairId, const QString& responseSoFar,
                              const QString& chatId) = 0;
    // Pairs begun before the cut-off and never completed, oldest first.
    [[nodiscard]] virtual QList<UnfinishedPair> unfinishedPairs(const QDateTime& begunBefore) = 0;
    // Completes an unfinished pair with the answer saved so far, marked as interrupted, in
    // the chat it was asked in, or in a new chat named newChatName.
    virtual CompletedPair fileInterruptedPair(qint64 pairId, const QString& newChatName) = 0;
    // Removes pairs begun before the cut-off that were never completed (a crash).
    virtual int discardStalePairs(const QDateTime& begunBefore) = 0;
    // False when the pair does not exist or belongs to another user.
    virtual bool addNegativeFeedback(qint64 pairId, const QString& userId) = 0;
};

} // namespace kavex::server
