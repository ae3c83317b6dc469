// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/auth/GetOAuthStreamUseCase.h"
#include "application/use_case/auth/SetUserIdUseCase.h"
#include "application/use_case/logging/SendUserActionUseCase.h"
#include "core/Controller.h"
#include "presentation/controllers/OAuthState.h"

#include <functional>

namespace kavex {

// Waits for the sign-in link after the login page has been opened, then stores the
// account id and brings the window forward.
class OAuthCubit : public Controller<OAuthState> {
    Q_OBJECT
public:
    using WindowRaiser = std::function<void()>;

    // `raiseWindow` defaults to raising and focusing the application's first window.
    OAuthCubit(std::shared_ptr<GetOAuthStreamUseCase> oauthStream,
               std::shared_ptr<SetUserIdUseCase> setUserId,
               std::shared_ptr<SendUserActionUseCase> sendUserAction, WindowRaiser raiseWindow = {},
               QObject* parent = nullptr);

    // Starts (or restarts) waiting; a running wait is replaced, so a link is handled once.
    void startListen();
    [[nodiscard]] bool isListening() const { return _listening.isActive(); }

    void close() override;

    static void raiseApplicationWindow();

private:
    void _onLogin(const QString& userId);
    void _stopListen();
    static QCoro::Task<> _store(std::shared_ptr<SetUserIdUseCase> setUserId, QString userId);

    std::shared_ptr<GetOAuthStreamUseCase> _oauthStream;
    std::shared_ptr<SetUserIdUseCase> _setUserId;
    std::shared_ptr<SendUserActionUseCase> _sendUserAction;
    WindowRaiser _raiseWindow;
    Subscription _listening;
};

} // namespace kavex
