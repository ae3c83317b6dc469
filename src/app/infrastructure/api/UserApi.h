// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/api/ApiBase.h"

namespace kavex {

class UserApi {
public:
    explicit UserApi(std::shared_ptr<ApiBase> api)
        : _api(std::move(api)) {}
    // The profile is the body itself, without a "data" envelope.
    QCoro::Task<HttpResponse> getUser(const QString& userId) {
        return _api->getData(QStringLiteral("/get_info"),
                             {{QStringLiteral("userId"), userId},
                              {QStringLiteral("sourceType"), QStringLiteral("mac")},
                              {QStringLiteral("initial"), QStringLiteral("1")}});
    }

private:
    std::shared_ptr<ApiBase> _api;
};

} // namespace kavex
