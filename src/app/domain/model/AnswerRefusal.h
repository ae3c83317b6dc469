// SPDX-License-Identifier: MIT
#pragma once

#include "core/Errors.h"

namespace kavex {

// The backend refused the question or the model failed to answer, and said so on the
// answer channel. `userMessage` is the backend's own text for the user; what() carries
// only the code, so that logs stay free of it.
class AnswerRefusal : public KavexError {
public:
    AnswerRefusal(QString code, QString userMessage)
        : KavexError(QStringLiteral("the backend refused the answer (%1)").arg(code))
        , _code(std::move(code))
        , _userMessage(std::move(userMessage)) {}

    [[nodiscard]] const QString& code() const { return _code; }
    [[nodiscard]] const QString& userMessage() const { return _userMessage; }

private:
    QString _code;
    QString _userMessage;
};

} // namespace kavex
