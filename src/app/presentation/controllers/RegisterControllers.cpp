// SPDX-License-Identifier: MIT
#include "presentation/controllers/RegisterControllers.h"

#include "core/ServiceRegistry.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/ChatExportCubit.h"
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "presentation/controllers/UserCubit.h"

namespace kavex {

// Ties each controller type to a lambda that builds it from use cases fetched out of the same
// registry. Nothing is constructed here: the lookups inside a lambda run when it is called, so the
// use cases must be registered before the first controller is asked for, not before this call.
// Most lambdas hold the registry by reference, so it has to outlive them and stay at the same
// address.
void registerControllers(ServiceRegistry& r) {
    r.registerFactory<MacosDrawerCubit>([] { return std::make_shared<MacosDrawerCubit>(); });
    r.registerFactory<GptModelsCubit>([&r] {
        return std::make_shared<GptModelsCubit>(
            r.get<GetSelectedGptModelStreamUseCase>(), r.get<ChangeGptModelTypeUseCase>(),
            r.get<GetGptModelsUseCase>(), r.get<GetSelectedGptModelUseCase>());
    });
    // The window raiser is left out, so OAuthCubit uses its default of raising the application's
    // first window.
    r.registerFactory<OAuthCubit>([&r] {
        return std::make_shared<OAuthCubit>(r.get<GetOAuthStreamUseCase>(),
                                            r.get<SetUserIdUseCase>(),
                                            r.get<SendUserActionUseCase>());
    });
    r.registerFactory<ConfigCubit>(
        [&r] { return std::make_shared<ConfigCubit>(r.get<GetConfigUseCase>()); });
    // UserCubit starts its first profile fetch and subscribes to auth changes in its constructor,
    // so merely looking it up already sets off work.
    r.registerFactory<UserCubit>([&r] {
        return std::make_shared<UserCubit>(r.get<GetUserInfoStreamUseCase>(),
                                           r.get<GetUserInfoUseCase>(),
                                           r.get<ListenAuthStatusUseCase>());
    });
    r.registerFactory<HistoryCubit>([&r] {
        return std::make_shared<HistoryCubit>(
            r.get<ListenAuthStatusUseCase>(), r.get<GetChatsInfoUseCase>(),
            r.get<RenameChatUseCase>(), r.get<RemoveChatUseCase>());
    });
    r.registerFactory<ChatExportCubit>(
        [&r] { return std::make_shared<ChatExportCubit>(r.get<GetChatMessagesUseCase>()); });
    r.registerFactory<ChatCubit>([&r] {
        return std::make_shared<ChatCubit>(
            r.get<SendGptMessageUseCase>(), r.get<CancelGptMessageUseCase>(),
            r.get<SendMessageFeedbackUseCase>(), r.get<GetChatMessagesUseCase>(),
            r.get<ListenAuthStatusUseCase>(), r.get<CreateChatOnAuth>(),
            r.get<GetAccountIdUseCase>());
    });
}

} // namespace kavex
