// SPDX-License-Identifier: MIT
#include "query/InterruptedAnswers.h"

#include "query/QueryRequest.h"

namespace kavex::server {

// Settles pairs left unfinished: the first overload picks those selected by begunBefore, the
// second files or discards each one and counts both outcomes.
RecoveredAnswers recoverInterruptedAnswers(Repository& repository, const QDateTime& begunBefore) {
    return recoverInterruptedAnswers(repository, repository.unfinishedPairs(begunBefore));
}

RecoveredAnswers recoverInterruptedAnswers(Repository& repository,
                                           const QList<UnfinishedPair>& pairs) {
    RecoveredAnswers outcome;
    for (const UnfinishedPair& pair : pairs) {
        if (pair.response.isEmpty()) {
            repository.discardPair(pair.id);
            ++outcome.discarded;
        } else {
            // The name is derived from the question just as AnswerSession derives it when
            // completing a pair.
            repository.fileInterruptedPair(pair.id, chatNameFromQuestion(pair.question));
            ++outcome.restored;
        }
    }
    return outcome;
}

} // namespace kavex::server
