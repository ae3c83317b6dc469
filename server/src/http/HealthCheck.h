// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Repository.h"

class QHttpServer;

namespace kavex::server {

// "/health" for a load balancer: 200 only while this instance can serve, that is, its
// database answers with the schema this build needs and it is not draining for a stop.
// Anything else is 503, so the balancer sends new clients to the other instances.
class HealthCheck {
public:
    HealthCheck(QHttpServer& http, Repository& repository);

    // From now on the instance reports that it is stopping.
    void setDraining() { _draining = true; }

private:
    Repository& _repository;
    bool _draining = false;
};

} // namespace kavex::server
