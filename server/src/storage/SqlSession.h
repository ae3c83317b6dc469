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
    explicit SqlSession(QSqlDatabase database)
        : _database(std::move(database)) {}

    [[nodiscard]] QSqlDatabase& database() { return _database; }

    // Prepares, binds in order and executes; the query is positioned before its first row.
    QSqlQuery run(const char* operation, const QString& sql,
                  std::initializer_list<QVariant> values = {});
    // Executes a statement without parameters (schema changes, pragmas).
    void runPlain(const char* operation, const QString& sql);

private:
    QSqlDatabase _database;
};

// Commits on commit(), rolls back when left otherwise (an exception).
class SqlTransaction {
public:
    explicit SqlTransaction(SqlSession& session);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void commit();

private:
    SqlSession& _session;
    bool _open = false;
};

} // namespace kavex::server
