// SPDX-License-Identifier: MIT
#pragma once

#include "core/ServiceRegistry.h"
#include "domain/model/MessageResponse.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace kavex::cli {

// The stored pairs of a chat; an id the backend does not know ends the command with a
// line that says so.
QCoro::Task<QList<MessageResponse>> chatPairs(ServiceRegistry& registry, QString chatId);

} // namespace kavex::cli
