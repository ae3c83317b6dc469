// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Repository.h"
#include "storage/SqlSession.h"

namespace kavex::server {

// The statements both databases share: the schema is the same and every statement uses
// only SQL both understand. Subclasses open and tune the connection.
class SqlRepository : public Repository {
public:
    ~SqlRepository() override;

    QList<ChatRecord> chatsOf(const QString& userId) override;
    std::optional<ChatRecord> chat(const QString& chatId) override;
    QList<PairRecord> pairsOf(const QString& chatId) override;
    ChatRecord createChat(const QString& userId, const QString& name,
                          const QList<PairDraft>& pairs) override;
    bool renameChat(const QString& chatId, const QString& name) override;
    bool removeChat(const QString& chatId) override;
    qint64 beginPair(const QString& userId, const QString& question, const QString& model,
                     const std::optional<ImageRecord>& image) override;
    // The result carries the chat that took the pair, and isNewChat tells whether this call
    // created it.
    CompletedPair completePair(qint64 pairId, const QString& response, const QString& chatId,
                               const QString& newChatName) override;
    // Leaves a completed pair alone, so a late call cannot delete an answer that is already filed.
    void discardPair(qint64 pairId) override;
    int discardStalePairs(const QDateTime& begunBefore) override;
    void saveProgress(qint64 pairId, const QString& responseSoFar, const QString& chatId) override;
    void saveProgressOf(const QList<AnswerProgress>& answers) override;
    QList<UnfinishedPair> unfinishedPairs(const QDateTime& begunBefore) override;
    CompletedPair fileInterruptedPair(qint64 pairId, const QString& newChatName) override;
    bool addNegativeFeedback(qint64 pairId, const QString& userId) override;

    std::optional<ImageRecord> image(const QString& imageId) override;

    bool createAccount(const AccountRecord& account) override;
    std::optional<AccountRecord> account(const QString& accountId) override;
    std::optional<AccountRecord> accountByEmail(const QString& email) override;
    bool removeAccount(const QString& accountId) override;
    void setPassword(const QString& accountId, const QByteArray& hash, const QByteArray& salt,
                     int iterations) override;
    void addDevice(const DeviceRecord& device, const QByteArray& keyDigest) override;
    std::optional<DeviceRecord> deviceByKey(const QByteArray& keyDigest) override;
    void touchDevice(const QString& deviceId, const QDateTime& seenAt) override;
    QList<DeviceRecord> devicesOf(const QString& accountId) override;
    bool removeDevice(const QString& accountId, const QString& deviceId) override;

    // Set this before beginPair: pairs begun earlier keep the name they were stored with and are
    // not found under the new one.
    void setInstanceName(const QString& name) override { _instanceName = name; }
    QList<UnfinishedPair> unfinishedPairsOfThisInstance() override;
    bool isReady() override;
    void inTransaction(const std::function<void()>& work) override;
    // No connection is left afterwards, so further statements fail and isReady() returns false.
    void close() override;

protected:
    // Takes an open connection and brings its schema up to date.
    SqlRepository(QSqlDatabase database, const QString& dialect);
    // Statements that a subclass runs through this session join whatever transaction is open on
    // it.
    [[nodiscard]] SqlSession& session() { return _session; }

private:
    // The interrupted flag is only stored with the pair; full and partial answers are filed in the
    // same way.
    CompletedPair _filePair(qint64 pairId, const QString& response, const QString& chatId,
                            const QString& newChatName, bool interrupted);
    // Expects now in the text form that the time columns use.
    ChatRecord _insertChat(const QString& userId, const QString& name, const QString& now);
    // Here sql is just the part after WHERE, not a whole statement.
    std::optional<AccountRecord> _accountWhere(const char* operation, const QString& sql,
                                               const QString& value);

    // Holds the connection handle and the transaction depth, so nested transactions must all use
    // this one object.
    SqlSession _session;
    // Kept apart from the session because close() needs the name after it has dropped the handle.
    // Empty means closed.
    QString _connectionName;
    // isReady() needs it to look up the schema version required for this kind of database.
    QString _dialect;
    // Empty until setInstanceName() is called; beginPair stores an empty name as NULL.
    QString _instanceName;
};

} // namespace kavex::server
