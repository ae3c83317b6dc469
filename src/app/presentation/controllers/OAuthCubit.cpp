// SPDX-License-Identifier: MIT
#include "presentation/controllers/OAuthCubit.h"

#include "domain/model/UserEvents.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWindow>

namespace kavex {

namespace {
// Waits for one login at a time: startListen subscribes to the stream of user ids, and the first
// id stores the account, reports the login, raises the window, ends the subscription and publishes
// the authorized state. A further login needs another startListen.
Q_LOGGING_CATEGORY(lcOAuth, "kavex.controllers.oauth")
}

OAuthCubit::OAuthCubit(std::shared_ptr<GetOAuthStreamUseCase> oauthStream,
                       std::shared_ptr<SetUserIdUseCase> setUserId,
                       std::shared_ptr<SendUserActionUseCase> sendUserAction,
                       WindowRaiser raiseWindow, QObject* parent)
    : Controller(OAuthState::notAuthorized, parent)
    , _oauthStream(std::move(oauthStream))
    , _setUserId(std::move(setUserId))
    , _sendUserAction(std::move(sendUserAction))
    , _raiseWindow(raiseWindow ? std::move(raiseWindow)
                               : WindowRaiser(&OAuthCubit::raiseApplicationWindow)) {}

void OAuthCubit::startListen() {
    throwIfClosed();
    // Drops a subscription left from an earlier attempt, so one login is not handled twice.
    _stopListen();
    _listening =
        _oauthStream->execute().listen([this](const QString& userId) { _onLogin(userId); });
}

void OAuthCubit::_onLogin(const QString& userId) {
    (void)_store(_setUserId, userId);
    // The store above has been started but not awaited, so the event, the window and the state
    // change do not depend on its success.
    _sendUserAction->execute(UserEvents::login());
    // The desktop has no in-app browser view to close: the login page is in the browser.
    _raiseWindow();
    _stopListen();
    setState(OAuthState::authorized);
}

// The use case and the id are taken by value, so the coroutine owns both while suspended and
// storing can outlast the controller. Standard exceptions end in the log because the caller
// discards the task.
QCoro::Task<> OAuthCubit::_store(std::shared_ptr<SetUserIdUseCase> setUserId, QString userId) {
    try {
        co_await setUserId->execute(std::move(userId));
    } catch (const std::exception& error) {
        qCWarning(lcOAuth) << "the account id could not be stored:" << error.what();
    }
}

void OAuthCubit::_stopListen() {
    // Moved out first: cancelling may run while the stream is delivering to us.
    Subscription running = std::move(_listening);
    // The member has already been emptied at this point, so a nested call would find nothing left
    // to cancel.
    running.cancel();
}

void OAuthCubit::close() {
    // The subscription is dropped before the base class closes, as its handler sets the state.
    _stopListen();
    Controller::close();
}

void OAuthCubit::raiseApplicationWindow() {
    // The cast yields null when there is no application object or only a console one, and then
    // there are no windows to raise.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        // Only the first visible top-level window is brought forward. Raising changes the stacking
        // order, while activation asks for keyboard focus, which the window system may refuse.
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

} // namespace kavex
