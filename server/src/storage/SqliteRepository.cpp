// SPDX-License-Identifier: MIT
#include "storage/SqliteRepository.h"

#include "storage/StorageError.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace kavex::server {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Folders we make for the data are the owner's alone.
void makePrivateFolder(const QString& path) {
    // Collected from the inside out but prepended, so parents are created first: if only /srv
    // exists, /srv/a/b gives /srv/a and then /srv/a/b. Folders that already exist keep their
    // permissions.
    QStringList missing;
    for (QDir folder(path); !folder.exists(); folder.setPath(QFileInfo(folder.path()).path())) {
        missing.prepend(folder.path());
        if (folder.isRoot()) {
            break;
        }
    }
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder) ||
            !QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner)) {
            throw StorageError("cannot create the folder of the database file");
        }
    }
}

// SQLite gives the -wal and -shm files the mode of the database file, so the database
// file is made private before SQLite first opens it.
void makePrivateFiles(const QString& path) {
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw StorageError("cannot create the database file");
        }
    }
    for (const QString& file :
         {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file)) {
            QFile::setPermissions(file, kOwnerOnly);
        }
    }
}

QSqlDatabase openSqlite(const QString& path) {
    // Gives each connection its own name, starting with kavex-sqlite-0, because addDatabase
    // replaces a connection that has the same name.
    static QAtomicInteger<int> counter;
    const QFileInfo file(path);
    makePrivateFolder(file.absolutePath());
    makePrivateFiles(file.absoluteFilePath());
    QSqlDatabase database = QSqlDatabase::addDatabase(
        QStringLiteral("QSQLITE"),
        QStringLiteral("kavex-sqlite-%1").arg(counter.fetchAndAddRelaxed(1)));
    database.setDatabaseName(file.absoluteFilePath());
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!database.open()) {
        const QString message = database.lastError().text();
        const QString name = database.connectionName();
        // The error text and name are copied out first, then the handle is dropped so that the
        // connection is not in use when it is removed.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StorageError("cannot open the SQLite database: " + message.toStdString());
    }
    SqlSession session(database);
    session.runPlain("enable write-ahead log", QStringLiteral("PRAGMA journal_mode = WAL"));
    session.runPlain("set synchronous mode", QStringLiteral("PRAGMA synchronous = NORMAL"));
    session.runPlain("enforce foreign keys", QStringLiteral("PRAGMA foreign_keys = ON"));
    // Run again because switching to the write-ahead log can have created the -wal and -shm files.
    makePrivateFiles(file.absoluteFilePath());
    return database;
}

} // namespace

SqliteRepository::SqliteRepository(const QString& path)
    : SqlRepository(openSqlite(path), QStringLiteral("sqlite")) {}

} // namespace kavex::server
