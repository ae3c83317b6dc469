// SPDX-License-Identifier: MIT
#include "storage/Migrator.h"

#include "storage/StorageError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

namespace kavex::server {

namespace {

// Scripts separate statements with a semicolon at the end of a line; drivers run one
// statement per call.
QStringList statementsOf(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty()) {
            continue;
        }
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements.append(current.trimmed());
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        statements.append(current.trimmed());
    }
    return statements;
}

std::map<int, QString> scriptsOf(const QString& dialect) {
    static const QRegularExpression versionedName(QStringLiteral("^(\\d+)_.*\\.sql$"));
    std::map<int, QString> scripts;
    const QDir folder(QStringLiteral(":/migrations/") + dialect);
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = versionedName.match(name);
        if (match.hasMatch()) {
            scripts[match.captured(1).toInt()] = folder.filePath(name);
        }
    }
    return scripts;
}

// Held from the first look at the schema to the last script, released on every way out.
class SchemaLock {
public:
    SchemaLock(SqlSession& session, const QString& dialect)
        : _session(session)
        , _held(dialect == QLatin1String("postgresql")) {
        if (_held) {
            _session.runPlain("lock schema",
                              QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kSchemaLockKey));
        }
    }
    ~SchemaLock() {
        if (_held) {
            try {
                _session.runPlain(
                    "unlock schema",
                    QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLockKey));
            } catch (const StorageError&) {
                // The connection is gone, and the lock with it.
            }
        }
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    // Any fixed number that other users of the database do not lock.
    static constexpr qint64 kSchemaLockKey = 5829301;
    SqlSession& _session;
    bool _held;
};

} // namespace

int Migrator::latestVersion(const QString& dialect) {
    const std::map<int, QString> scripts = scriptsOf(dialect);
    return scripts.empty() ? 0 : scripts.rbegin()->first;
}

int Migrator::migrate(const QString& dialect) {
    const SchemaLock lock(_session, dialect);
    _session.runPlain("create schema_migrations",
                      QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                                     "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"));
    int current = 0;
    QSqlQuery applied = _session.run("read schema version",
                                     QStringLiteral("SELECT MAX(version) FROM schema_migrations"));
    if (applied.next() && !applied.value(0).isNull()) {
        current = applied.value(0).toInt();
    }

    const std::map<int, QString> scripts = scriptsOf(dialect);
    if (scripts.empty()) {
        throw StorageError("no schema scripts for " + dialect.toStdString());
    }
    for (const auto& [version, path] : scripts) {
        if (version <= current) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw StorageError("cannot read schema script " + path.toStdString());
        }
        SqlTransaction transaction(_session);
        for (const QString& statement : statementsOf(QString::fromUtf8(file.readAll()))) {
            _session.runPlain("apply schema script", statement);
        }
        _session.run("record schema version",
                     QStringLiteral("INSERT INTO schema_migrations (version, applied_at) "
                                    "VALUES (?, ?)"),
                     {version, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
        transaction.commit();
        current = version;
    }
    return current;
}

} // namespace kavex::server
