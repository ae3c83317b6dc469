// SPDX-License-Identifier: MIT
#pragma once

#include "storage/SqlRepository.h"

namespace kavex::server {

// The embedded default: one file, write-ahead log, foreign keys enforced. Synchronous
// "normal" keeps every committed answer through a crash of the process.
class SqliteRepository : public SqlRepository {
public:
    explicit SqliteRepository(const QString& path);
    [[nodiscard]] QString backendName() const override { return QStringLiteral("sqlite"); }
};

} // namespace kavex::server
