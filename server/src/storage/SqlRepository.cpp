// SPDX-License-Identifier: MIT
#include "storage/SqlRepository.h"

#include "app/Ids.h"
#include "storage/Migrator.h"
#include "storage/StorageError.h"

namespace kavex::server {

namespace {

// Stores chats, question and answer pairs, images, accounts and devices as SQL rows through one
// SqlSession. beginPair inserts a pair with complete = 0 and no chat, saveProgress may fill in its
// response, and _filePair, reached from completePair or fileInterruptedPair, gives it a chat and
// sets complete = 1. Methods that must write several rows together open a SqlTransaction, which
// becomes a savepoint when a caller already holds one. Times are kept as UTC ISO text with
// milliseconds, so comparing the text also compares the times.
QString timeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString nowText() {
    return timeText(QDateTime::currentDateTimeUtc());
}

// Text that does not parse, such as a NULL column read as an empty string, gives an invalid
// QDateTime and no error.
QDateTime parseTime(const QVariant& value) {
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.toUTC();
}

// Columns are read by position, so the order in kChatColumns, the indexes here and the member
// order of ChatRecord must change together.
ChatRecord chatFrom(const QSqlQuery& row) {
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
            parseTime(row.value(3)), parseTime(row.value(4))};
}

// Tied to kDeviceColumns in the same positional way: index 1 is account_id and index 4 is
// last_seen_at.
DeviceRecord deviceFrom(const QSqlQuery& row) {
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
            parseTime(row.value(3)), parseTime(row.value(4))};
}

// Put into the statements with QString::arg, since column names cannot be bound as values.
const QString kDeviceColumns = QStringLiteral("id, account_id, kind, created_at, last_seen_at");

const QString kChatColumns = QStringLiteral("id, user_id, name, created_at, updated_at");

} // namespace

// The migration is part of construction, so the body of a subclass constructor runs only once the
// schema is up to date. The dialect selects the migrations and, when it is "sqlite", also turns on
// immediate write transactions in the session.
SqlRepository::SqlRepository(QSqlDatabase database, const QString& dialect)
    : _session(database, dialect == QLatin1String("sqlite"))
    , _connectionName(database.connectionName())
    , _dialect(dialect) {
    try {
        Migrator(_session).migrate(dialect);
    } catch (const StorageError&) {
        // The destructor does not run for a half-built object: let the connection go here.
        close();
        throw;
    }
}

// Finds the pairs that beginPair stored under the current _instanceName. With an empty name
// beginPair writes NULL, which no equality test matches, so there is nothing to look for.
QList<UnfinishedPair> SqlRepository::unfinishedPairsOfThisInstance() {
    QList<UnfinishedPair> pairs;
    if (_instanceName.isEmpty()) {
        return pairs;
    }
    QSqlQuery rows =
        _session.run("list unfinished pairs of this instance",
                     QStringLiteral("SELECT id, question, response, target_chat_id FROM pairs "
                                    "WHERE complete = 0 AND instance_name = ? ORDER BY id"),
                     {_instanceName});
    while (rows.next()) {
        // A NULL target chat arrives as an empty string, which _filePair takes as a request for a
        // new chat.
        pairs.append({rows.value(0).toLongLong(), rows.value(1).toString(),
                      rows.value(2).toString(), rows.value(3).toString()});
    }
    return pairs;
}

// Tells whether the schema is at least as new as this build needs, reconnecting once if the query
// fails. A higher version counts too: with 5 needed, 6 in the table is ready and 4 is not. Call it
// outside a transaction, because reopening the connection drops uncommitted work.
bool SqlRepository::isReady() {
    if (_connectionName.isEmpty()) {
        return false;
    }
    const auto schemaVersion = [this] {
        QSqlQuery row = _session.run("read schema version",
                                     QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
        // MAX over an empty table still yields one row, holding NULL, which toInt() turns into 0.
        return row.next() ? row.value(0).toInt() : 0;
    };
    const int needed = Migrator::latestVersion(_dialect);
    // A schema that can be read but is too old returns false from here; only a failed statement
    // leads to the reconnect.
    try {
        return schemaVersion() >= needed;
    } catch (const StorageError&) {
        // A restarted database leaves the connection broken; one fresh try tells.
        _session.database().close();
        if (!_session.database().open()) {
            return false;
        }
    }
    try {
        return schemaVersion() >= needed;
    } catch (const StorageError&) {
        return false;
    }
}

// If work throws, commit() is skipped and the transaction's destructor rolls back while the
// exception travels on. Calls may nest: when an inner one fails and the outer work catches the
// exception, only the inner changes are undone.
void SqlRepository::inTransaction(const std::function<void()>& work) {
    SqlTransaction transaction(_session);
    work();
    transaction.commit();
}

SqlRepository::~SqlRepository() {
    close();
}

// The cleared name marks the object as closed, so a second call, such as the destructor's after an
// explicit close(), does nothing.
void SqlRepository::close() {
    if (_connectionName.isEmpty()) {
        return;
    }
    _session.database().close();
    // Qt expects no handle to a connection to be in use when it is removed, so the session's
    // handle is replaced by an empty one before removeDatabase.
    _session = SqlSession(QSqlDatabase());
    QSqlDatabase::removeDatabase(_connectionName);
    _connectionName.clear();
}

// Latest update first; the id breaks ties, so chats with equal times keep a stable order between
// calls.
QList<ChatRecord> SqlRepository::chatsOf(const QString& userId) {
    QSqlQuery rows = _session.run(
        "list chats",
        QStringLiteral("SELECT %1 FROM chats WHERE user_id = ? ORDER BY updated_at DESC, id")
            .arg(kChatColumns),
        {userId});
    QList<ChatRecord> chats;
    while (rows.next()) {
        chats.append(chatFrom(rows));
    }
    return chats;
}

// Looks up by id alone; _filePair compares the owner itself before it uses the result.
std::optional<ChatRecord> SqlRepository::chat(const QString& chatId) {
    QSqlQuery row = _session.run(
        "read chat", QStringLiteral("SELECT %1 FROM chats WHERE id = ?").arg(kChatColumns),
        {chatId});
    if (!row.next()) {
        return std::nullopt;
    }
    return chatFrom(row);
}

// Lists completed pairs only, in id order. The subquery picks the smallest image id, so a pair
// with two images still gives one row, and a pair without an image gives NULL in that column.
QList<PairRecord> SqlRepository::pairsOf(const QString& chatId) {
    QSqlQuery rows = _session.run(
        "list pairs",
        QStringLiteral("SELECT p.id, p.chat_id, p.question, p.response, "
                       "(SELECT MIN(i.id) FROM images i WHERE i.pair_id = p.id) "
                       "FROM pairs p WHERE p.chat_id = ? AND p.complete = 1 ORDER BY p.id"),
        {chatId});
    QList<PairRecord> pairs;
    while (rows.next()) {
        PairRecord pair{rows.value(0).toLongLong(), rows.value(1).toString(),
                        rows.value(2).toString(), rows.value(3).toString(), std::nullopt};
        // NULL has to stay an absent imageId; toString() alone would turn it into an empty id.
        if (!rows.value(4).isNull()) {
            pair.imageId = rows.value(4).toString();
        }
        pairs.append(std::move(pair));
    }
    return pairs;
}

// Runs inside the caller's transaction. The caller passes the time as text so that the chat and
// the rows written beside it share one timestamp, and the returned record is parsed from that
// text, as a later read would do.
ChatRecord SqlRepository::_insertChat(const QString& userId, const QString& name,
                                      const QString& now) {
    const QString id = ids::random128();
    _session.run("create chat",
                 QStringLiteral("INSERT INTO chats (id, user_id, name, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, userId, name, now, now});
    return {id, userId, name, parseTime(now), parseTime(now)};
}

// The chat and the copied pairs are written in one transaction, so a failed copy leaves no
// half-filled chat behind. Copies are complete from the start, which makes them visible to pairsOf
// at once, and their model is left empty.
ChatRecord SqlRepository::createChat(const QString& userId, const QString& name,
                                     const QList<PairDraft>& pairs) {
    SqlTransaction transaction(_session);
    const QString now = nowText();
    ChatRecord chat = _insertChat(userId, name, now);
    for (const PairDraft& pair : pairs) {
        _session.run("copy pair",
                     QStringLiteral("INSERT INTO pairs (chat_id, user_id, question, response, "
                                    "model, complete, created_at) VALUES (?, ?, ?, ?, '', 1, ?)"),
                     {chat.id, userId, pair.question, pair.response, now});
    }
    transaction.commit();
    return chat;
}

// Also changes updated_at, so a renamed chat moves forward in the order of chatsOf. False means
// that no chat has this id.
bool SqlRepository::renameChat(const QString& chatId, const QString& name) {
    QSqlQuery result = _session.run(
        "rename chat", QStringLiteral("UPDATE chats SET name = ?, updated_at = ? WHERE id = ?"),
        {name, nowText(), chatId});
    return result.numRowsAffected() > 0;
}

bool SqlRepository::removeChat(const QString& chatId) {
    QSqlQuery result =
        _session.run("remove chat", QStringLiteral("DELETE FROM chats WHERE id = ?"), {chatId});
    return result.numRowsAffected() > 0;
}

// Stores the question before there is an answer: chat_id is left out, so pairsOf does not show the
// pair until _filePair gives it a chat. An image goes into the same transaction, so a failure to
// store it also takes back the question.
qint64 SqlRepository::beginPair(const QString& userId, const QString& question,
                                const QString& model, const std::optional<ImageRecord>& image) {
    SqlTransaction transaction(_session);
    // RETURNING delivers the generated id with the insert itself, so no second query is needed to
    // find it. The id is needed below to link the image.
    QSqlQuery inserted = _session.run(
        "begin pair",
        QStringLiteral("INSERT INTO pairs (user_id, question, model, complete, created_at, "
                       "instance_name) VALUES (?, ?, ?, 0, ?, ?) RETURNING id"),
        {userId, question, model, nowText(),
         _instanceName.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : _instanceName});
    if (!inserted.next()) {
        throw StorageError("begin pair returned no id");
    }
    const qint64 pairId = inserted.value(0).toLongLong();
    // The statement counts as running until it is finished, and on SQLite a pending write
    // statement can make the commit below fail.
    inserted.finish();
    if (image) {
        _session.run("store image",
                     QStringLiteral("INSERT INTO images (id, pair_id, content_type, bytes) "
                                    "VALUES (?, ?, ?, ?)"),
                     {image->id, pairId, QString::fromLatin1(image->contentType), image->bytes});
    }
    transaction.commit();
    return pairId;
}

CompletedPair SqlRepository::completePair(qint64 pairId, const QString& response,
                                          const QString& chatId, const QString& newChatName) {
    return _filePair(pairId, response, chatId, newChatName, false);
}

// Completes a pair and files it in a chat. An empty chatId, an id that no longer exists and a chat
// of another user all lead to a new chat called newChatName. One transaction covers it all, so a
// failed update of the pair does not leave an empty new chat.
CompletedPair SqlRepository::_filePair(qint64 pairId, const QString& response,
                                       const QString& chatId, const QString& newChatName,
                                       bool interrupted) {
    SqlTransaction transaction(_session);
    QSqlQuery owner = _session.run(
        "read pair", QStringLiteral("SELECT user_id FROM pairs WHERE id = ?"), {pairId});
    // The row can have gone in the meantime, for example through discardPair or through
    // removeAccount, which deletes the user's pairs.
    if (!owner.next()) {
        throw StorageError("complete pair: the pair is gone");
    }
    const QString userId = owner.value(0).toString();
    owner.finish();

    const QString now = nowText();
    CompletedPair completed;
    std::optional<ChatRecord> existing = chatId.isEmpty() ? std::nullopt : chat(chatId);
    // The owner is read from the pair's own row and not passed in, so an answer cannot land in a
    // chat that belongs to someone else.
    if (existing && existing->userId == userId) {
        _session.run("touch chat", QStringLiteral("UPDATE chats SET updated_at = ? WHERE id = ?"),
                     {now, existing->id});
        // The record was read before the update, so its time is brought into line with the row by
        // hand.
        existing->updatedAt = parseTime(now);
        completed.chat = *existing;
    } else {
        completed.chat = _insertChat(userId, newChatName, now);
        completed.isNewChat = true;
    }
    _session.run("complete pair",
                 QStringLiteral("UPDATE pairs SET response = ?, chat_id = ?, complete = 1, "
                                "interrupted = ? WHERE id = ?"),
                 {response, completed.chat.id, interrupted ? 1 : 0, pairId});
    transaction.commit();
    return completed;
}

// Replaces the whole saved text and does not append to it. The complete = 0 condition makes a save
// that arrives after _filePair match no row, so it cannot overwrite the final answer. The chat is
// kept in target_chat_id, where fileInterruptedPair later finds it.
void SqlRepository::saveProgress(qint64 pairId, const QString& responseSoFar,
                                 const QString& chatId) {
    _session.run("save answer so far",
                 QStringLiteral("UPDATE pairs SET response = ?, target_chat_id = ? "
                                "WHERE id = ? AND complete = 0"),
                 {responseSoFar,
                  chatId.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : chatId, pairId});
}

// One transaction costs one commit for the whole list, where separate saves would cost one each.
// If a save throws, the whole list is undone.
void SqlRepository::saveProgressOf(const QList<AnswerProgress>& answers) {
    SqlTransaction transaction(_session);
    for (const AnswerProgress& answer : answers) {
        saveProgress(answer.pairId, answer.responseSoFar, answer.chatId);
    }
    transaction.commit();
}

// The comparison is strict and works on text: timeText writes both sides in UTC and at the same
// width, so 09:59:59.999Z sorts before 10:00:00.000Z on the same day.
QList<UnfinishedPair> SqlRepository::unfinishedPairs(const QDateTime& begunBefore) {
    QSqlQuery rows =
        _session.run("list unfinished pairs",
                     QStringLiteral("SELECT id, question, response, target_chat_id FROM pairs "
                                    "WHERE complete = 0 AND created_at < ? ORDER BY id"),
                     {timeText(begunBefore)});
    QList<UnfinishedPair> pairs;
    while (rows.next()) {
        pairs.append({rows.value(0).toLongLong(), rows.value(1).toString(),
                      rows.value(2).toString(), rows.value(3).toString()});
    }
    return pairs;
}

// Takes the text from the last saveProgress as the final answer and marks it with interrupted = 1.
// A pair that is already complete is refused with StorageError and keeps its answer and chat.
CompletedPair SqlRepository::fileInterruptedPair(qint64 pairId, const QString& newChatName) {
    QSqlQuery row = _session.run(
        "read unfinished pair",
        QStringLiteral("SELECT response, target_chat_id FROM pairs WHERE id = ? AND complete = 0"),
        {pairId});
    if (!row.next()) {
        throw StorageError("file interrupted pair: the pair is gone or complete");
    }
    const QString response = row.value(0).toString();
    const QString chatId = row.value(1).toString();
    // Ends the read before _filePair opens its transaction on the same connection.
    row.finish();
    return _filePair(pairId, response, chatId, newChatName, true);
}

void SqlRepository::discardPair(qint64 pairId) {
    _session.run("discard pair", QStringLiteral("DELETE FROM pairs WHERE id = ? AND complete = 0"),
                 {pairId});
}

// Deletes the same rows that unfinishedPairs lists for this time, along with any text saved in
// them. To keep that text, call fileInterruptedPair for those pairs first.
int SqlRepository::discardStalePairs(const QDateTime& begunBefore) {
    QSqlQuery result =
        _session.run("discard stale pairs",
                     QStringLiteral("DELETE FROM pairs WHERE complete = 0 AND created_at < ?"),
                     {timeText(begunBefore)});
    return result.numRowsAffected();
}

// False covers a missing pair, an unfinished one and one of another user alike. Repeated feedback
// still returns true, because ON CONFLICT DO NOTHING passes over an insert that breaks a
// uniqueness rule.
bool SqlRepository::addNegativeFeedback(qint64 pairId, const QString& userId) {
    QSqlQuery owner = _session.run(
        "read pair owner",
        QStringLiteral("SELECT 1 FROM pairs WHERE id = ? AND user_id = ? AND complete = 1"),
        {pairId, userId});
    if (!owner.next()) {
        return false;
    }
    owner.finish();
    _session.run("store feedback",
                 QStringLiteral("INSERT INTO feedback (pair_id, user_id, created_at) "
                                "VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                 {pairId, userId, nowText()});
    return true;
}

std::optional<ImageRecord> SqlRepository::image(const QString& imageId) {
    QSqlQuery row = _session.run(
        "read image", QStringLiteral("SELECT content_type, bytes FROM images WHERE id = ?"),
        {imageId});
    if (!row.next()) {
        return std::nullopt;
    }
    return ImageRecord{imageId, row.value(0).toString().toLatin1(), row.value(1).toByteArray()};
}

// Returns false when the address is taken. On that path taken is destroyed before transaction,
// since locals go in reverse order, so the read has ended by the time the rollback runs.
bool SqlRepository::createAccount(const AccountRecord& account) {
    SqlTransaction transaction(_session);
    QSqlQuery taken =
        _session.run("check e-mail", QStringLiteral("SELECT 1 FROM accounts WHERE email = ?"),
                     {account.email.toLower()});
    if (taken.next()) {
        return false;
    }
    taken.finish();
    _session.run("create account",
                 QStringLiteral("INSERT INTO accounts (id, email, name, password_hash, "
                                "password_salt, password_iterations, created_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {account.id, account.email.toLower(), account.name, account.passwordHash,
                  account.passwordSalt, account.passwordIterations, nowText()});
    transaction.commit();
    return true;
}

// The condition joins the SQL text as it stands, so it must be a fixed fragment with exactly one
// placeholder; whatever varies belongs in value, which is bound.
std::optional<AccountRecord> SqlRepository::_accountWhere(const char* operation,
                                                          const QString& condition,
                                                          const QString& value) {
    QSqlQuery row = _session.run(operation,
                                 QStringLiteral("SELECT id, email, name, password_hash, "
                                                "password_salt, password_iterations "
                                                "FROM accounts WHERE ") +
                                     condition,
                                 {value});
    if (!row.next()) {
        return std::nullopt;
    }
    return AccountRecord{row.value(0).toString(),    row.value(1).toString(),
                         row.value(2).toString(),    row.value(3).toByteArray(),
                         row.value(4).toByteArray(), row.value(5).toInt()};
}

std::optional<AccountRecord> SqlRepository::account(const QString& accountId) {
    return _accountWhere("read account", QStringLiteral("id = ?"), accountId);
}

// createAccount stores addresses in lower case, so the search value is lowered too; otherwise an
// address typed with capitals would not be found.
std::optional<AccountRecord> SqlRepository::accountByEmail(const QString& email) {
    return _accountWhere("find account", QStringLiteral("email = ?"), email.toLower());
}

// Pairs are deleted by user_id and not left to the removal of the chats, because unfinished pairs
// have no chat yet. The other deletes run even if no account row was found; the result tells only
// whether there was one.
bool SqlRepository::removeAccount(const QString& accountId) {
    SqlTransaction transaction(_session);
    QSqlQuery removed = _session.run(
        "remove account", QStringLiteral("DELETE FROM accounts WHERE id = ?"), {accountId});
    const bool existed = removed.numRowsAffected() > 0;
    removed.finish();
    _session.run("remove account pairs", QStringLiteral("DELETE FROM pairs WHERE user_id = ?"),
                 {accountId});
    _session.run("remove account chats", QStringLiteral("DELETE FROM chats WHERE user_id = ?"),
                 {accountId});
    _session.run("remove account devices",
                 QStringLiteral("DELETE FROM devices WHERE account_id = ?"), {accountId});
    transaction.commit();
    return existed;
}

// Hash, salt and iteration count change in one statement, so a reader never meets a new hash
// beside an old salt. An unknown account id changes nothing and raises no error.
void SqlRepository::setPassword(const QString& accountId, const QByteArray& hash,
                                const QByteArray& salt, int iterations) {
    _session.run("store password",
                 QStringLiteral("UPDATE accounts SET password_hash = ?, password_salt = ?, "
                                "password_iterations = ? WHERE id = ?"),
                 {hash, salt, iterations, accountId});
}

// The digest is stored as lower-case hex, so the bytes 0A FF become "0aff". deviceByKey encodes
// its argument in the same way; if only one of them changed, stored devices would no longer be
// found.
void SqlRepository::addDevice(const DeviceRecord& device, const QByteArray& keyDigest) {
    _session.run("add device",
                 QStringLiteral("INSERT INTO devices (id, key_hash, account_id, kind, created_at, "
                                "last_seen_at) VALUES (?, ?, ?, ?, ?, ?)"),
                 {device.id, QString::fromLatin1(keyDigest.toHex()), device.accountId, device.kind,
                  timeText(device.createdAt), timeText(device.lastSeenAt)});
}

std::optional<DeviceRecord> SqlRepository::deviceByKey(const QByteArray& keyDigest) {
    QSqlQuery row = _session.run(
        "find device",
        QStringLiteral("SELECT %1 FROM devices WHERE key_hash = ?").arg(kDeviceColumns),
        {QString::fromLatin1(keyDigest.toHex())});
    if (!row.next()) {
        return std::nullopt;
    }
    return deviceFrom(row);
}

void SqlRepository::touchDevice(const QString& deviceId, const QDateTime& seenAt) {
    _session.run("touch device", QStringLiteral("UPDATE devices SET last_seen_at = ? WHERE id = ?"),
                 {timeText(seenAt), deviceId});
}

QList<DeviceRecord> SqlRepository::devicesOf(const QString& accountId) {
    QSqlQuery rows = _session.run(
        "list devices",
        QStringLiteral("SELECT %1 FROM devices WHERE account_id = ? ORDER BY created_at DESC, id")
            .arg(kDeviceColumns),
        {accountId});
    QList<DeviceRecord> devices;
    while (rows.next()) {
        devices.append(deviceFrom(rows));
    }
    return devices;
}

// Both ids must match, so a device of another account is left alone and gives false, just like an
// unknown id.
bool SqlRepository::removeDevice(const QString& accountId, const QString& deviceId) {
    QSqlQuery removed = _session.run(
        "remove device", QStringLiteral("DELETE FROM devices WHERE id = ? AND account_id = ?"),
        {deviceId, accountId});
    return removed.numRowsAffected() > 0;
}

} // namespace kavex::server
