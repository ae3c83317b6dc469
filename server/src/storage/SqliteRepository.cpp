// SPDX-License-Identifier: MIT
#include "storage/SqliteRepository.h"

#include "storage/StorageError.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace kavex::server {

namespace {

QSqlDatabase openSqlite(const QString& path) {
    static QAtomicInteger<int> counter;
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath())) {
        throw StorageError("cannot create the folder of the database file");
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(
        QStringLiteral("QSQLITE"),
        QStringLiteral("kavex-sqlite-%1").arg(counter.fetchAndAddRelaxed(1)));
    database.setDatabaseName(file.absoluteFilePath());
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open()) {
        const QString message = database.lastError().text();
        const QString name = database.connectionName();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StorageError("cannot open the SQLite database: " + message.toStdString());
    }
    SqlSession session(database);
    session.runPlain("enable write-ahead log", QStringLiteral("PRAGMA journal_mode = WAL"));
    session.runPlain("set synchronous mode", QStringLiteral("PRAGMA synchronous = NORMAL"));
    session.runPlain("enforce foreign keys", QStringLiteral("PRAGMA foreign_keys = ON"));
    return database;
}

} // namespace

SqliteRepository::SqliteRepository(const QString& path)
    : SqlRepository(openSqlite(path), QStringLiteral("sqlite")) {}

} // namespace kavex::server
