// SPDX-License-Identifier: MIT
#include "storage/SqlSession.h"

#include "storage/StorageError.h"

#include <QSqlError>

namespace kavex::server {

namespace {

// Executes SQL on a session's connection and turns driver failures into StorageError.
// SqlTransaction keeps its nesting depth in the session: the outermost one begins a real
// transaction, deeper ones set savepoints named by level, and one left without commit() rolls back
// its own level. Transactions must therefore end in the reverse order of their start, as scoped
// locals do.
[[noreturn]] void fail(const char* operation, const QSqlError& error) {
    // The driver's text names the statement's problem, not the bound values.
    throw StorageError(
        QStringLiteral("%1 failed: %2").arg(QLatin1String(operation), error.text()).toStdString());
}

} // namespace

QSqlQuery SqlSession::run(const char* operation, const QString& sql,
                          std::initializer_list<QVariant> values) {
    QSqlQuery query(_database);
    // Lets the driver skip caching rows; callers can step on with next() but cannot go back.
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

namespace {

QString savepoint(int level) {
    return QStringLiteral("kavex_%1").arg(level);
}

} // namespace

// The depth is raised only after the begin statement succeeds, because the destructor does not run
// if this throws. With nothing open _level is 1; a nested transaction gets 2, so the first
// savepoint is kavex_2.
SqlTransaction::SqlTransaction(SqlSession& session)
    : _session(session)
    , _level(session._depth + 1) {
    if (_level > 1) {
        _session.runPlain("begin savepoint", QStringLiteral("SAVEPOINT ") + savepoint(_level));
    } else if (_session.immediateWrites()) {
        _session.runPlain("begin transaction", QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!_session.database().transaction()) {
        fail("begin transaction", _session.database().lastError());
    }
    _session._depth = _level;
    _open = true;
}

SqlTransaction::~SqlTransaction() {
    if (!_open) {
        return;
    }
    _session._depth = _level - 1;
    // Results of the rollback statements are ignored, since a destructor must not throw while
    // another exception is in flight.
    QSqlQuery query(_session.database());
    if (_level > 1) {
        // Undone, and gone, so that the outer transaction goes on without it.
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(_level));
        query.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(_level));
    } else if (_session.immediateWrites()) {
        query.exec(QStringLiteral("ROLLBACK"));
    } else {
        _session.database().rollback();
    }
}

// _open is cleared only after success, so when a commit fails the destructor still rolls back.
void SqlTransaction::commit() {
    if (_level > 1) {
        _session.runPlain("release savepoint",
                          QStringLiteral("RELEASE SAVEPOINT ") + savepoint(_level));
    } else if (_session.immediateWrites()) {
        _session.runPlain("commit", QStringLiteral("COMMIT"));
    } else if (!_session.database().commit()) {
        fail("commit", _session.database().lastError());
    }
    _open = false;
    _session._depth = _level - 1;
}

} // namespace kavex::server
