// SPDX-License-Identifier: MIT
#include "storage/SqlSession.h"

#include "storage/StorageError.h"

#include <QSqlError>

namespace kavex::server {

namespace {

[[noreturn]] void fail(const char* operation, const QSqlError& error) {
    // The driver's text names the statement's problem, not the bound values.
    throw StorageError(
        QStringLiteral("%1 failed: %2").arg(QLatin1String(operation), error.text()).toStdString());
}

} // namespace

QSqlQuery SqlSession::run(const char* operation, const QString& sql,
                          std::initializer_list<QVariant> values) {
    QSqlQuery query(_database);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        fail(operation, query.lastError());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        fail(operation, query.lastError());
    }
    return query;
}

void SqlSession::runPlain(const char* operation, const QString& sql) {
    QSqlQuery query(_database);
    if (!query.exec(sql)) {
        fail(operation, query.lastError());
    }
}

SqlTransaction::SqlTransaction(SqlSession& session)
    : _session(session) {
    if (!_session.database().transaction()) {
        fail("begin transaction", _session.database().lastError());
    }
    _open = true;
}

SqlTransaction::~SqlTransaction() {
    if (_open) {
        _session.database().rollback();
    }
}

void SqlTransaction::commit() {
    if (!_session.database().commit()) {
        fail("commit", _session.database().lastError());
    }
    _open = false;
}

} // namespace kavex::server
