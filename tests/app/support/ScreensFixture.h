// SPDX-License-Identifier: MIT
#pragma once

#include "application/env/DeploymentSettings.h"
#include "application/use_case/auth/LogOutUseCase.h"
#include "core/ServiceRegistry.h"
#include "main/RegisterPages.h"
#include "presentation/accessibility/AccessibleFactory.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/style/Animations.h"
#include "support/FakeRepositories.h"

#include <QTest>

namespace kavex::test {

// Builds the application's screens on top of the in-memory fakes, so that a test can drive real
// pages and controllers without a backend. The constructor registers a factory for each
// controller, then the settings and the pages; show() creates the route stack and opens the
// window. landing(), controllers() and read() follow the root pointer, so they need show() first.
// Tests script and inspect the fakes through the same shared pointers that the use cases hold. The
// helper here makes a chat whose two time fields are the same moment.
inline ChatInfo chatAt(const QString& id, const QString& name, const QString& isoTime) {
    const DateTime at = DateTime::parseIso8601(isoTime);
    return {id, name, at, at};
}

// The real window's route stack and pages over controllers that talk to in-memory fakes.
struct ScreensFixture {
    static constexpr char kWebsiteOrigin[] = "http://127.0.0.1:9";
    std::shared_ptr<FakeChatRepository> chats = std::make_shared<FakeChatRepository>();
    std::shared_ptr<FakeLocalUserRepository> users = std::make_shared<FakeLocalUserRepository>();
    std::shared_ptr<FakeRemoteUserRepository> remote = std::make_shared<FakeRemoteUserRepository>();
    std::shared_ptr<FakeConfigRepository> config = std::make_shared<FakeConfigRepository>();
    std::shared_ptr<FakeOAuthRepository> oauth = std::make_shared<FakeOAuthRepository>();
    std::shared_ptr<FakeGptModelRepository> models = std::make_shared<FakeGptModelRepository>();
    ServiceRegistry registry{QStringLiteral("prod")};
    AppRouter router;
    // Declared after the fakes, the registry and the router, so it is destroyed before them, while
    // what its pages may still use exists.
    QWidget window;
    // Null until show() has run.
    RouteStack* root = nullptr;

    ScreensFixture() {
        // Done before a page exists, so no screen starts out with animations on.
        animations::setEnabled(false);
        // Without a value here the config fake would answer with a network error; a test that
        // wants that resets it.
        config->config = AppConfig{};
        // One instance, shared by the factories below that need the user id.
        auto userId = std::make_shared<GetUserIdUseCase>(
            users, std::make_shared<GenerateTempUserIdUseCase>(users));
        // Makes a new use case at each call, so every controller gets its own listener over the
        // same user fake.
        auto authStatus = [this] {
            return std::make_shared<ListenAuthStatusUseCase>(
                users, std::make_shared<GetAuthStatusUseCase>(users));
        };
        // Not a member: only the factories hold it, so a test cannot read its events through the
        // fixture.
        auto logger = std::make_shared<FakeLoggerRepository>();
        // The factories may run after this constructor has returned, so locals such as authStatus
        // and userId are captured by copy; a reference to them would dangle. The fakes are members
        // reached through `this`, so the fixture must stay at its address for as long as a factory
        // can be called.
        registry.registerFactory<HistoryCubit>([=, this] {
            return std::make_shared<HistoryCubit>(
                authStatus(), std::make_shared<GetChatsInfoUseCase>(chats, userId),
                std::make_shared<RenameChatUseCase>(chats),
                std::make_shared<RemoveChatUseCase>(chats));
        });
        registry.registerFactory<ChatCubit>([=, this] {
            auto send = std::make_shared<SendGptMessageUseCase>(
                chats, userId, std::make_shared<GetSelectedGptModelUseCase>(models),
                std::make_shared<SendUserActionUseCase>(logger),
                std::make_shared<GetUserInfoUseCase>(remote, userId));
            return std::make_shared<ChatCubit>(
                send, std::make_shared<CancelGptMessageUseCase>(chats),
                std::make_shared<SendMessageFeedbackUseCase>(chats, userId),
                std::make_shared<GetChatMessagesUseCase>(chats), authStatus(),
                std::make_shared<CreateChatOnAuth>(chats, userId));
        });
        registry.registerFactory<UserCubit>([=, this] {
            return std::make_shared<UserCubit>(
                std::make_shared<GetUserInfoStreamUseCase>(remote, userId),
                std::make_shared<GetUserInfoUseCase>(remote, userId), authStatus());
        });
        registry.registerFactory<ConfigCubit>([this] {
            return std::make_shared<ConfigCubit>(std::make_shared<GetConfigUseCase>(config));
        });
        registry.registerFactory<OAuthCubit>([=, this] {
            return std::make_shared<OAuthCubit>(std::make_shared<GetOAuthStreamUseCase>(oauth),
                                                std::make_shared<SetUserIdUseCase>(users),
                                                std::make_shared<SendUserActionUseCase>(logger),
                                                [] {});
        });
        // Uses two fakes: the list of models comes from `chats`, the selected one from `models`.
        registry.registerFactory<GptModelsCubit>([this] {
            return std::make_shared<GptModelsCubit>(
                std::make_shared<GetSelectedGptModelStreamUseCase>(models),
                std::make_shared<ChangeGptModelTypeUseCase>(models),
                std::make_shared<GetGptModelsUseCase>(chats),
                std::make_shared<GetSelectedGptModelUseCase>(models));
        });
        registry.registerFactory<MacosDrawerCubit>(
            [] { return std::make_shared<MacosDrawerCubit>(); });
        // Works on the same user fake as the other factories, so a test sees the effect of logging
        // out in `users`.
        registry.registerFactory<LogOutUseCase>(
            [this] { return std::make_shared<LogOutUseCase>(users); });
        DeploymentSettings settings = DeploymentSettings::defaults();
        settings.websiteOrigin = QString::fromLatin1(kWebsiteOrigin);
        // Registers a copy, so the local settings must be complete by this point; the origin set
        // above would otherwise be missed.
        registry.registerInstance(std::make_shared<DeploymentSettings>(settings));
        // Comes last, when the factories and the settings are in place for the pages to use.
        registerPages(router, registry);
    }

    // What the screens asked of the fakes finishes before the screens go.
    ~ScreensFixture() { drainFakePauses(); }

    // Opens the window on the main page.
    void show(QSize size = {900, 700}) {
        // Resized before the stack is built, because its geometry is taken from window.rect()
        // below: 900 by 700 unless the test asks otherwise.
        window.resize(size);
        installAccessibleFactory();
        root = router.createRootStack(&window);
        root->setGeometry(window.rect());
        window.show();
        // On failure QVERIFY marks the test as failed and returns from show() only; the calling
        // test function carries on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The landing shell's stack, where the main page and the dialogs live.
    [[nodiscard]] RouteStack& landing() const { return *root->activeChildStack(); }
    // Looked up from the page on top at the time of the call, so it is better not kept across
    // navigation.
    [[nodiscard]] ControllerProvider& controllers() const {
        return *ControllerProvider::of(landing().topPage());
    }
    template <class T>
    T& read() const {
        // For example, read<ChatCubit>() gives the chat controller that the top page works with.
        return controllers().read<T>();
    }
};

} // namespace kavex::test
