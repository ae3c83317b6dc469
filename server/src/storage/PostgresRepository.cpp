// SPDX-License-Identifier: MIT
#include "storage/PostgresRepository.h"

#include "storage/StorageError.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QUrlQuery>

namespace kavex::server {

namespace {

QSqlDatabase openPostgres(const QUrl& address) {
    static QAtomicInteger<int> counter;
    QSqlDatabase database = QSqlDatabase::addDatabase(
        QStringLiteral("QPSQL"), QStringLiteral("kavex-pg-%1").arg(counter.fetchAndAddRelaxed(1)));
    database.setHostName(address.host().isEmpty() ? QStringLiteral("127.0.0.1") : address.host());
    database.setPort(address.port(5432));
    database.setUserName(address.userName(QUrl::FullyDecoded));
    database.setPassword(address.password(QUrl::FullyDecoded));
    QString name = address.path(QUrl::FullyDecoded);
    if (name.startsWith(u'/')) {
        name.remove(0, 1);
    }
    database.setDatabaseName(name.isEmpty() ? QStringLiteral("kavex") : name);
    QStringList options{QStringLiteral("connect_timeout=10")};
    for (const auto& [key, value] : QUrlQuery(address).queryItems(QUrl::FullyDecoded)) {
        // Only plain option names: a value cannot smuggle another option in.
        if (!key.contains(u';') && !key.contains(u'=') && !value.contains(u';')) {
            options.append(key + u'=' + value);
        }
    }
    database.setConnectOptions(options.join(u';'));
    if (!database.open()) {
        const QString message = database.lastError().text();
        const QString connection = database.connectionName();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
        throw StorageError("cannot connect to PostgreSQL: " + message.toStdString());
    }
    return database;
}

} // namespace

PostgresRepository::PostgresRepository(const QUrl& address)
    : SqlRepository(openPostgres(address), QStringLiteral("postgresql")) {}

} // namespace kavex::server
