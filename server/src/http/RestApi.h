// SPDX-License-Identifier: MIT
#pragma once

#include "app/ServerConfig.h"
#include "storage/Repository.h"

class QHttpServer;

namespace kavex::server {

// The REST endpoints the client calls: chats, stored pairs, models, profile,
// configuration, feedback, and the pictures of stored questions.
class RestApi {
public:
    RestApi(QHttpServer& http, Repository& repository, const ServerConfig& config,
            QString publicOrigin);

    // The address a stored picture is served at.
    [[nodiscard]] QString imageUrl(const QString& imageId) const;

private:
    void _routeChats(QHttpServer& http);
    void _routeService(QHttpServer& http);

    Repository& _repository;
    const ServerConfig& _config;
    QString _publicOrigin;
};

} // namespace kavex::server
