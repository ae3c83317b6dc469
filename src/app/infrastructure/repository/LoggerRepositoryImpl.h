// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/LoggerRepository.h"
#include "platform/analytics/AnalyticsClient.h"

namespace kavex {

// Passes each user event's name and parameters straight to the analytics client, with no filtering
// or queueing here.
class LoggerRepositoryImpl : public LoggerRepository {
public:
    explicit LoggerRepositoryImpl(std::shared_ptr<AnalyticsClient> analytics)
        : _analytics(std::move(analytics)) {}
    void logEvent(const UserEvent& event) override {
        _analytics->report(event.name, event.parameters);
    }

private:
    // Shared ownership keeps the client alive as long as this object.
    std::shared_ptr<AnalyticsClient> _analytics;
};

} // namespace kavex
