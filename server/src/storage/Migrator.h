// SPDX-License-Identifier: MIT
#pragma once

#include "storage/SqlSession.h"

namespace kavex::server {

// Applies the numbered scripts of one dialect ("sqlite", "postgresql") that the database
// has not seen yet, each in its own transaction, and records their versions. On
// PostgreSQL the whole run holds an advisory lock, so that instances started together
// against one database apply each script once: the others wait, then find it applied.
class Migrator {
public:
    explicit Migrator(SqlSession& session)
        : _session(session) {}

    // Returns the schema version reached.
    int migrate(const QString& dialect);
    // The version the scripts of this build lead to.
    [[nodiscard]] static int latestVersion(const QString& dialect);

private:
    SqlSession& _session;
};

} // namespace kavex::server
