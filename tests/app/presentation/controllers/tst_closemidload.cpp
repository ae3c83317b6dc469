// SPDX-License-Identifier: MIT
// Controllers closed or dropped while their first load waits on a backend that answers
// late: they must let go of the load at once and never publish its late result.
#include "infrastructure/api/ApiBase.h"
#include "infrastructure/storage/UserStorage.h"
#include "presentation/controllers/ConfigCubit.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "support/TestApp.h"

#include <QSignalSpy>
#include <QTest>

using namespace kavex;
using kavex::test::FakeBackend;

namespace {

constexpr int kLateMs = 150;

// A controller built over the application's own use cases, and the one use case whose
// load it starts at creation; nothing but the controller holds that use case.
struct Loading {
    std::unique_ptr<ControllerBase> controller;
    std::weak_ptr<void> useCase;
};

Loading startLoading(test::TestApp& app, const QString& kind) {
    if (kind == u"config"_qs) {
        auto load = app.get<GetConfigUseCase>();
        return {std::make_unique<ConfigCubit>(load), load};
    }
    if (kind == u"history"_qs) {
        auto load = app.get<GetChatsInfoUseCase>();
        return {std::make_unique<HistoryCubit>(app.get<ListenAuthStatusUseCase>(), load,
                                               app.get<RenameChatUseCase>(),
                                               app.get<RemoveChatUseCase>()),
                load};
    }
    if (kind == u"user"_qs) {
        auto load = app.get<GetUserInfoUseCase>();
        return {std::make_unique<UserCubit>(app.get<GetUserInfoStreamUseCase>(), load,
                                            app.get<ListenAuthStatusUseCase>()),
                load};
    }
    auto load = app.get<GetGptModelsUseCase>();
    return {std::make_unique<GptModelsCubit>(app.get<GetSelectedGptModelStreamUseCase>(),
                                             app.get<ChangeGptModelTypeUseCase>(), load,
                                             app.get<GetSelectedGptModelUseCase>()),
            load};
}

// Every first load answered, late.
void answerLate(FakeBackend& backend, int delayMs) {
    const auto late = [delayMs](const QByteArray& body) {
        return [delayMs, body](const FakeBackend::Request&) {
            FakeBackend::Response response = FakeBackend::json(body);
            response.delayMs = delayMs;
            return response;
        };
    };
    backend.on("GET", u"/get_config"_qs, late(R"({"data":{"contactFormShowIn":2}})"));
    backend.on("GET", u"/chats/acc1"_qs, late(R"({"data":[]})"));
    backend.on("GET", u"/get_info"_qs, late(R"({"email":"a@b.c"})"));
    backend.on("GET", u"/get_models"_qs,
               late(R"({"data":[{"title":"A","id":"a","svg":"","stars":1,"take":1}]})"));
}

} // namespace

class TestCloseMidLoad : public QObject {
    Q_OBJECT

private slots:
    void aControllerLeftMidLoadLetsGoAndNeverPublishes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("closeFirst");
        for (const char* kind : {"config", "history", "user", "models"}) {
            QTest::addRow("%s closed", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s dropped unclosed", kind) << QString::fromLatin1(kind) << false;
        }
    }
    void aControllerLeftMidLoadLetsGoAndNeverPublishes() {
        QFETCH(QString, kind);
        QFETCH(bool, closeFirst);
        test::TestApp app;
        test::runTask(app.get<UserStorage>()->setUserId(u"acc1"_qs));
        answerLate(app.backend, kLateMs);
        Loading loading = startLoading(app, kind);
        QTRY_VERIFY(!app.backend.requests.isEmpty());

        QSignalSpy published(loading.controller.get(), &ControllerBase::stateChanged);
        if (closeFirst) {
            loading.controller->close();
        } else {
            loading.controller.reset();
            // At once: the wait for the answer holds nothing of the controller any more.
            QVERIFY(loading.useCase.expired());
        }
        QCOMPARE(app.backend.answered, 0);

        // The answers still arrive and are read, by nobody.
        QTRY_COMPARE(app.backend.answered, app.backend.requests.size());
        QTest::qWait(50);
        QCOMPARE(published.count(), 0);
        loading.controller.reset();
        QVERIFY(loading.useCase.expired());
    }

    void theClientGoingMidRequestEndsTheRequestAtOnce() {
        auto app = std::make_unique<test::TestApp>();
        answerLate(app->backend, 60'000); // never, within the test
        Loading loading = startLoading(*app, u"config"_qs);
        QTRY_VERIFY(!app->backend.requests.isEmpty());
        loading.controller->close();
        loading.controller.reset();

        std::weak_ptr<ApiBase> client = app->get<ApiBase>();
        app.reset();
        // Nothing left waiting keeps the client, its network manager or the reply alive.
        QVERIFY(client.expired());
    }
};

QTEST_GUILESS_MAIN(TestCloseMidLoad)
#include "tst_closemidload.moc"
