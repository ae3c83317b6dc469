// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/api/ApiBase.h"

namespace kavex {

// Asks the backend for the remote configuration through the shared ApiBase and returns the raw
// response, whose errors surface when the task is awaited.
class ConfigApi {
public:
    explicit ConfigApi(std::shared_ptr<ApiBase> api)
        : _api(std::move(api)) {}
    QCoro::Task<HttpResponse> getConfig() {
        return _api->getData(QStringLiteral("/get_config"),
                             {{QStringLiteral("sourceType"), QStringLiteral("mac")}});
    }

private:
    std::shared_ptr<ApiBase> _api;
};

} // namespace kavex
