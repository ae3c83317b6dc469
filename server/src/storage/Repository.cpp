// SPDX-License-Identifier: MIT
#include "storage/Repository.h"

#include "storage/PostgresRepository.h"
#include "storage/SqliteRepository.h"
#include "storage/StorageError.h"

#include <QUrl>

namespace kavex::server {

std::unique_ptr<Repository> openRepository(const QString& location) {
    if (location.startsWith(QLatin1String("sqlite:"))) {
        const QString path = location.mid(7);
        if (path.isEmpty()) {
            throw StorageError("sqlite: needs a file path");
        }
        return std::make_unique<SqliteRepository>(path);
    }
    if (location.startsWith(QLatin1String("postgresql://")) ||
        location.startsWith(QLatin1String("postgres://"))) {
        const QUrl address(location, QUrl::StrictMode);
        if (!address.isValid()) {
            throw StorageError("the PostgreSQL address is not a valid URL");
        }
        return std::make_unique<PostgresRepository>(address);
    }
    throw StorageError("unknown database; use sqlite:PATH or postgresql://…");
}

} // namespace kavex::server
