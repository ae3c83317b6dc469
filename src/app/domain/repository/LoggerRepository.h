// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/UserEvent.h"

namespace kavex {

class LoggerRepository {
public:
    virtual ~LoggerRepository() = default;
    // Reports and returns at once; nothing is awaited or reported back.
    virtual void logEvent(const UserEvent& event) = 0;
};

} // namespace kavex
