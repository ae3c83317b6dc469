// SPDX-License-Identifier: MIT
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

namespace kavex::server {

// Runs prepared statements on one connection: every value is bound, never spliced into
// the text. Failures throw StorageError naming the operation.
class SqlSession {
public:
    explicit SqlSession(QSqlDatabase database, bool immediateWrites = false)
        : _database(std::move(database))
        , _immediateWrites(immediateWrites) {}

    [[nodiscard]] QSqlDatabase& database() { return _database; }
    // Transactions open on this connection; an inner one is a savepoint of the outer.
    [[nodiscard]] int depth() const { return _depth; }
    // SQLite takes the write lock at the start of an outermost transaction, so that one
    // which reads first cannot be refused its write by another connection's commit.
    [[nodiscard]] bool immediateWrites() const { return _immediateWrites; }

    // Prepares, binds in order and executes; the query is positioned before its first row.
    QSqlQuery run(const char* operation, const QString& sql,
                  std::initializer_list<QVariant> values = {});
    // Executes a statement without parameters (schema changes, pragmas).
    void runPlain(const char* operation, const QString& sql);

private:
    friend class SqlTransaction;
    QSqlDatabase _database;
    bool _immediateWrites = false;
    int _depth = 0;
};

// Commits on commit(), rolls back when left otherwise (an exception). Inside another
// transaction it is a savepoint: its commit keeps its work for the outer one's commit.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlSession& session);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();

private:
    SqlSession& _session;
    int _level = 0;
    bool _open = false;
};

} // namespace kavex::server
