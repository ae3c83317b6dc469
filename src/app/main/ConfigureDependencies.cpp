// SPDX-License-Identifier: MIT
#include "main/ConfigureDependencies.h"

#include "application/env/ProdEnv.h"
#include "application/env/TestEnv.h"
#include "application/use_case/auth/CheckUserValidityUseCase.h"
#include "application/use_case/auth/GetAccountIdUseCase.h"
#include "application/use_case/auth/GetOAuthStreamUseCase.h"
#include "application/use_case/auth/ListenAuthStatusUseCase.h"
#include "application/use_case/auth/SetUserIdUseCase.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "application/use_case/chat/SendGptMessageUseCase.h"
#include "application/use_case/config/GetConfigUseCase.h"
#include "application/use_case/user/GetUserInfoStreamUseCase.h"
#include "infrastructure/api/ConfigApi.h"
#include "infrastructure/api/QueryApi.h"
#include "infrastructure/api/UserApi.h"
#include "infrastructure/repository/ChatRepositoryImpl.h"
#include "infrastructure/repository/ConfigRepositoryImpl.h"
#include "infrastructure/repository/GptModelsRepositoryImpl.h"
#include "infrastructure/repository/LocalUserRepositoryImpl.h"
#include "infrastructure/repository/LoggerRepositoryImpl.h"
#include "infrastructure/repository/OAuthRepositoryImpl.h"
#include "infrastructure/repository/RemoteUserRepositoryImpl.h"
#include "infrastructure/storage/AppConfigStorage.h"
#include "infrastructure/storage/GptModelsStorage.h"
#include "infrastructure/storage/UserStorage.h"
#include "platform/analytics/AnalyticsClient.h"

namespace kavex {

namespace {

// Wires the application's object graph by hand, one registration per type. configureDependencies
// works upwards from settings and environment through platform services, storages and API clients
// to the repositories, then calls registerUseCases for most of the use cases. Storages and API
// clients are singletons; repositories and use cases are factories whose builders look up their
// parts in the registry when they run. A newly built use case therefore still works on the same
// stored state as the others.
void registerUseCases(ServiceRegistry& r) {
    // T appears in no parameter and cannot be deduced, so each call has to name it through
    // operator(). The builders capture r by reference, which binds to the registry itself and
    // stays valid after this function returns, for as long as the registry lives.
    auto f = [&r]<class T>(auto build) { r.registerFactory<T>(std::move(build)); };
    f.operator()<GetGptModelsUseCase>(
        [&r] { return std::make_shared<GetGptModelsUseCase>(r.get<ChatRepository>()); });
    f.operator()<RemoveChatUseCase>(
        [&r] { return std::make_shared<RemoveChatUseCase>(r.get<ChatRepository>()); });
    f.operator()<CancelGptMessageUseCase>(
        [&r] { return std::make_shared<CancelGptMessageUseCase>(r.get<ChatRepository>()); });
    f.operator()<RenameChatUseCase>(
        [&r] { return std::make_shared<RenameChatUseCase>(r.get<ChatRepository>()); });
    f.operator()<GetChatMessagesUseCase>(
        [&r] { return std::make_shared<GetChatMessagesUseCase>(r.get<ChatRepository>()); });
    f.operator()<GetSelectedGptModelUseCase>(
        [&r] { return std::make_shared<GetSelectedGptModelUseCase>(r.get<GptModelRepository>()); });
    f.operator()<ChangeGptModelTypeUseCase>(
        [&r] { return std::make_shared<ChangeGptModelTypeUseCase>(r.get<GptModelRepository>()); });
    f.operator()<GetSelectedGptModelStreamUseCase>([&r] {
        return std::make_shared<GetSelectedGptModelStreamUseCase>(r.get<GptModelRepository>());
    });
    f.operator()<LogOutUseCase>(
        [&r] { return std::make_shared<LogOutUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<GetAccountIdUseCase>(
        [&r] { return std::make_shared<GetAccountIdUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<GetAuthStatusUseCase>(
        [&r] { return std::make_shared<GetAuthStatusUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<SetUserIdUseCase>(
        [&r] { return std::make_shared<SetUserIdUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<GenerateTempUserIdUseCase>(
        [&r] { return std::make_shared<GenerateTempUserIdUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<GetRawUserIdUseCase>(
        [&r] { return std::make_shared<GetRawUserIdUseCase>(r.get<LocalUserRepository>()); });
    f.operator()<ListenAuthStatusUseCase>([&r] {
        return std::make_shared<ListenAuthStatusUseCase>(r.get<LocalUserRepository>(),
                                                         r.get<GetAuthStatusUseCase>());
    });
    // Both parts lead to the same ids: this use case and GenerateTempUserIdUseCase each look up a
    // LocalUserRepository, and every LocalUserRepositoryImpl is built on the one UserStorage. A
    // temporary id stored through one is visible through the other.
    f.operator()<GetUserIdUseCase>([&r] {
        return std::make_shared<GetUserIdUseCase>(r.get<LocalUserRepository>(),
                                                  r.get<GenerateTempUserIdUseCase>());
    });
    f.operator()<GetConfigUseCase>(
        [&r] { return std::make_shared<GetConfigUseCase>(r.get<ConfigRepository>()); });
    f.operator()<GetUserInfoUseCase>([&r] {
        return std::make_shared<GetUserInfoUseCase>(r.get<RemoteUserRepository>(),
                                                    r.get<GetUserIdUseCase>());
    });
    f.operator()<GetUserInfoStreamUseCase>([&r] {
        return std::make_shared<GetUserInfoStreamUseCase>(r.get<RemoteUserRepository>(),
                                                          r.get<GetUserIdUseCase>());
    });
    f.operator()<SendMessageFeedbackUseCase>([&r] {
        return std::make_shared<SendMessageFeedbackUseCase>(r.get<ChatRepository>(),
                                                            r.get<GetUserIdUseCase>());
    });
    f.operator()<GetChatsInfoUseCase>([&r] {
        return std::make_shared<GetChatsInfoUseCase>(r.get<ChatRepository>(),
                                                     r.get<GetUserIdUseCase>());
    });
    f.operator()<CreateChatOnAuth>([&r] {
        return std::make_shared<CreateChatOnAuth>(r.get<ChatRepository>(),
                                                  r.get<GetUserIdUseCase>());
    });
    // The widest graph here. GetUserIdUseCase is looked up twice in one build, directly and again
    // inside the GetUserInfoUseCase builder. SendUserActionUseCase is not registered in this
    // function but in configureDependencies, before it calls this one.
    f.operator()<SendGptMessageUseCase>([&r] {
        return std::make_shared<SendGptMessageUseCase>(
            r.get<ChatRepository>(), r.get<GetUserIdUseCase>(), r.get<GetSelectedGptModelUseCase>(),
            r.get<SendUserActionUseCase>(), r.get<GetUserInfoUseCase>());
    });
    // Built entirely from other use cases. initConfiguration looks it up right after set-up, so
    // its whole chain, down to UserApi and UserStorage, has to be registered by then.
    f.operator()<CheckUserValidityUseCase>([&r] {
        return std::make_shared<CheckUserValidityUseCase>(
            r.get<GetUserInfoUseCase>(), r.get<GetAuthStatusUseCase>(),
            r.get<GetRawUserIdUseCase>(), r.get<LogOutUseCase>());
    });
}

} // namespace

// The parameters stay references inside the coroutine, so the caller must keep the registry, the
// settings and the module alive until the task completes. initConfiguration does so by awaiting it
// while its own settings are still in scope.
QCoro::Task<> configureDependencies(ServiceRegistry& r, const DeploymentSettings& settings,
                                    const RegisterModule& module) {
    const ServiceRegistry::Environments testEnvironments{QStringLiteral("dev"),
                                                         QStringLiteral("test")};
    const ServiceRegistry::Environments prodEnvironments{QStringLiteral("prod")};

    // Registers a copy, since the caller's settings may be a local that goes away once start-up is
    // over.
    r.registerInstance(std::make_shared<DeploymentSettings>(settings));
    // Env is registered twice under environment sets that do not overlap, so at most one applies:
    // "prod" gives ProdEnv, "dev" or "test" gives TestEnv. The app id, base URL and idle timeout
    // used below come from it.
    r.registerSingleton<Env>([&] { return std::make_shared<TestEnv>(settings); }, testEnvironments);
    r.registerSingleton<Env>([&] { return std::make_shared<ProdEnv>(settings); }, prodEnvironments);

    co_await r.registerResolved<PackageInfo>([&] { return module.packageInfo(); });
    // Awaited here because UserStorage and GptModelsStorage are built on the opened store, and
    // GptModelsStorage reads its key already in its constructor.
    co_await r.registerResolved<PreferenceStore>([&] { return module.preferenceStore(); });
    // The module is captured by value: a factory builder can run long after this coroutine and the
    // caller's module are gone.
    r.registerFactory<DeepLinkListener>([module] { return module.deepLinkListener(); });
    r.registerSingleton<AnalyticsClient>([&] {
        return std::make_shared<AnalyticsClient>(QUrl(settings.analyticsEndpoint),
                                                 r.get<Env>()->appId());
    });
    // The module receives the registry itself, so its analytics set-up can look up only what is
    // registered above this line.
    co_await r.registerResolved<AnalyticsPlaceholder>([&] { return module.analytics(r); });

    // A singleton because the configuration lives only in this object; with one instance per
    // repository, a configuration set through one would be missing from the next.
    r.registerSingleton<AppConfigStorage>([] { return std::make_shared<AppConfigStorage>(); });
    // Takes the base URL straight from Env and is not given ApiBase, unlike UserApi, ChatApi and
    // ConfigApi. It is also the one client here that is handed the answer idle timeout.
    r.registerSingleton<QueryApi>([&] {
        const std::shared_ptr<Env> env = r.get<Env>();
        return std::make_shared<QueryApi>(env->baseUrl(), env->answerIdleTimeout());
    });
    // Shared so that the flag ApiBase's interceptor updates is the same one that anybody else
    // looking up this service reads.
    r.registerSingleton<ContentInterceptorService>(
        [] { return std::make_shared<ContentInterceptorService>(); });
    r.registerFactory<LoggerRepository>(
        [&r] { return std::make_shared<LoggerRepositoryImpl>(r.get<AnalyticsClient>()); });
    r.registerSingleton<ApiBase>([&] {
        return std::make_shared<ApiBase>(r.get<ContentInterceptorService>(),
                                         r.get<Env>()->baseUrl());
    });
    // Must stay a singleton: the id subjects belong to the instance, so a listener on one
    // UserStorage would not hear an id set through another. The same holds for the model subject
    // of GptModelsStorage below.
    r.registerSingleton<UserStorage>(
        [&] { return std::make_shared<UserStorage>(r.get<PreferenceStore>()); });
    r.registerSingleton<GptModelsStorage>(
        [&] { return std::make_shared<GptModelsStorage>(r.get<PreferenceStore>()); });
    r.registerFactory<OAuthRepository>(
        [&r] { return std::make_shared<OAuthRepositoryImpl>(*r.get<DeepLinkListener>()); });
    r.registerFactory<GetOAuthStreamUseCase>(
        [&r] { return std::make_shared<GetOAuthStreamUseCase>(r.get<OAuthRepository>()); });
    r.registerSingleton<UserApi>([&] { return std::make_shared<UserApi>(r.get<ApiBase>()); });
    r.registerSingleton<ChatApi>([&] { return std::make_shared<ChatApi>(r.get<ApiBase>()); });
    r.registerFactory<SendUserActionUseCase>(
        [&r] { return std::make_shared<SendUserActionUseCase>(r.get<LoggerRepository>()); });
    r.registerSingleton<ConfigApi>([&] { return std::make_shared<ConfigApi>(r.get<ApiBase>()); });
    // Joins the two request paths, ChatApi over the shared ApiBase and the separate QueryApi,
    // behind one repository.
    r.registerFactory<ChatRepository>(
        [&r] { return std::make_shared<ChatRepositoryImpl>(r.get<ChatApi>(), r.get<QueryApi>()); });
    r.registerFactory<GptModelRepository>(
        [&r] { return std::make_shared<GptModelsRepositoryImpl>(r.get<GptModelsStorage>()); });
    r.registerFactory<LocalUserRepository>(
        [&r] { return std::make_shared<LocalUserRepositoryImpl>(r.get<UserStorage>()); });
    r.registerFactory<RemoteUserRepository>(
        [&r] { return std::make_shared<RemoteUserRepositoryImpl>(r.get<UserApi>()); });
    r.registerFactory<ConfigRepository>([&r] {
        return std::make_shared<ConfigRepositoryImpl>(r.get<ConfigApi>(),
                                                      r.get<AppConfigStorage>());
    });

    // Comes last, when the repositories and SendUserActionUseCase that its builders look up are
    // all registered.
    registerUseCases(r);
}

} // namespace kavex
