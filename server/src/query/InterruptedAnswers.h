// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Repository.h"

namespace kavex::server {

struct RecoveredAnswers {
    int restored = 0;
    int discarded = 0;
};

// Answers cut off by a crash: those with saved text are filed in their chats as
// interrupted pairs (the user saw that much); questions with nothing saved are dropped.
RecoveredAnswers recoverInterruptedAnswers(Repository& repository, const QDateTime& begunBefore);
// The same for the given pairs.
RecoveredAnswers recoverInterruptedAnswers(Repository& repository,
                                           const QList<UnfinishedPair>& pairs);

} // namespace kavex::server
