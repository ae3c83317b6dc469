// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>

namespace kavex::server::log {

// One JSON object per line on stderr, so that logs can be read by machines. Callers pass
// only what is safe to keep: never user ids, passwords, keys or message texts.
void info(const QString& event, QJsonObject fields = {});
void warning(const QString& event, QJsonObject fields = {});
void error(const QString& event, QJsonObject fields = {});

// Names the instance in every later line ("instance"), so that the logs of several
// instances behind one balancer can be merged.
void setInstance(const QString& name);

// Tests and benchmarks silence the log; errors still go out.
void setQuiet(bool quiet);

} // namespace kavex::server::log
