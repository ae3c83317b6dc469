// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/UserEvent.h"

namespace kavex {

// The analytics events the application reports.
class UserEvents {
public:
    static UserEvent askQuestion(const QString& modelId) {
        return {QStringLiteral("ask_question"), {{QStringLiteral("model"), modelId}}};
    }
    static UserEvent login() { return {QStringLiteral("login"), {}}; }
};

} // namespace kavex
