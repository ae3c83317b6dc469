// SPDX-License-Identifier: MIT
#include "application/use_case/user/GetUserInfoStreamUseCase.h"

namespace kavex {

namespace {

// Waits for a user id, then relays the profile stream. The relay is owned by the
// listener's subscription, so it lives exactly as long as somebody listens.
class ProfileRelaySource : public StreamSource<std::optional<UserInfo>> {
public:
    ProfileRelaySource(std::shared_ptr<GetUserIdUseCase> userId,
                       std::shared_ptr<RemoteUserRepository> remote)
        : _userId(std::move(userId))
        , _remote(std::move(remote)) {}

    // Each listener gets its own Relay and its own id lookup. The returned subscription becomes
    // the Relay's lasting owner once start() has finished.
    Subscription listen(StreamListener<std::optional<UserInfo>> listener) override {
        auto relay = std::make_shared<Relay>();
        relay->listener = std::move(listener);
        (void)start(relay, _userId, _remote);
        return Subscription([relay] {
            relay->cancelled = true;
            relay->upstream.cancel();
        });
    }

private:
    struct Relay {
        StreamListener<std::optional<UserInfo>> listener;
        Subscription upstream;
        // Covers the wait for the id, when upstream is still empty and cancelling it would not
        // prevent the later subscription.
        bool cancelled = false;
    };

    static QCoro::Task<> start(std::shared_ptr<Relay> relay,
                               std::shared_ptr<GetUserIdUseCase> userId,
                               std::shared_ptr<RemoteUserRepository> remote) {
        try {
            // The id itself is not used; the wait only ensures that the lookup has succeeded
            // before the profile stream is joined.
            co_await userId->execute();
        } catch (...) {
            if (!relay->cancelled && relay->listener.onError) {
                relay->listener.onError(std::current_exception());
            }
            co_return;
        }
        if (relay->cancelled) {
            co_return;
        }
        // The Relay owns upstream, so its callback refers back weakly to avoid an ownership cycle.
        std::weak_ptr<Relay> weak = relay;
        // Only a data callback is given, so onError above serves the id lookup alone, and neither
        // an error nor the end of the profile stream is relayed.
        relay->upstream =
            remote->getUserInfoStream().listen([weak](const std::optional<UserInfo>& info) {
                if (auto r = weak.lock(); r && r->listener.onData) {
                    r->listener.onData(info);
                }
            });
    }

    std::shared_ptr<GetUserIdUseCase> _userId;
    std::shared_ptr<RemoteUserRepository> _remote;
};

} // namespace

Stream<std::optional<UserInfo>> GetUserInfoStreamUseCase::execute() {
    return Stream<std::optional<UserInfo>>(std::make_shared<ProfileRelaySource>(_userId, _remote));
}

} // namespace kavex
