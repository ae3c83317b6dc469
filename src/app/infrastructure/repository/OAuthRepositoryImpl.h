// SPDX-License-Identifier: MIT
#pragma once

#include "domain/repository/OAuthRepository.h"
#include "platform/deeplink/DeepLinkListener.h"

namespace kavex {

class OAuthRepositoryImpl : public OAuthRepository {
public:
    explicit OAuthRepositoryImpl(DeepLinkListener& listener)
        : _listener(listener) {}
    [[nodiscard]] Stream<QString> userIdStream() override;

    // The account id in a sign-in link: the first "userId=<letters and digits>" anywhere.
    [[nodiscard]] static std::optional<QString> extractUserId(const QString& link);

private:
    DeepLinkListener& _listener;
};

} // namespace kavex
