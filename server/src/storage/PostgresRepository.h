// SPDX-License-Identifier: MIT
#pragma once

#include "storage/SqlRepository.h"

#include <QUrl>

namespace kavex::server {

// A PostgreSQL server, for deployments that outgrow one file or run several instances.
// The address is postgresql://user:password@host:port/name; query items such as
// sslmode=require or connect_timeout=5 are passed on as connection options.
class PostgresRepository : public SqlRepository {
public:
    explicit PostgresRepository(const QUrl& address);
    [[nodiscard]] QString backendName() const override { return QStringLiteral("postgresql"); }
};

} // namespace kavex::server
