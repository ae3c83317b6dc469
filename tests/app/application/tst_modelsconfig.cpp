// SPDX-License-Identifier: MIT
#include "application/use_case/config/GetConfigUseCase.h"
#include "application/use_case/gpt_model/GptModelUseCases.h"
#include "application/use_case/logging/SendUserActionUseCase.h"
#include "core/Errors.h"
#include "domain/model/UserEvents.h"
#include "platform/analytics/AnalyticsClient.h"
#include "support/TestApp.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kavex;
using kavex::test::FakeBackend;
using kavex::test::runTask;

namespace {

const GptModel kModel{
    QStringLiteral("Модель"),  QStringLiteral("m-1"), QStringLiteral("<svg/>"), 4.5, 3, false, true,
    QStringLiteral("описание")};

} // namespace

// The app-based tests each build their own TestApp and resolve use cases from it, so a chosen
// model or a fetched configuration starts out absent. The backend is played by handlers registered
// per path, and captured counters let a handler change its reply from one request to the next. The
// analytics test runs a bare FakeBackend as collector and talks to AnalyticsClient directly.
class TestModelsConfig : public QObject {
    Q_OBJECT
private slots:
    void selectedModelIsStoredAndStreamed() {
        test::TestApp app;
        QVERIFY(!app.get<GetSelectedGptModelUseCase>()->execute());
        QList<std::optional<GptModel>> seen;
        // Listening has to start before the change, because the first expected entry is the empty
        // selection that a new listener receives. Holding sub keeps the subscription alive until
        // the test ends.
        auto sub = app.get<GetSelectedGptModelStreamUseCase>()->execute().listen(
            [&](const auto& m) { seen.append(m); });
        runTask(app.get<ChangeGptModelTypeUseCase>()->execute(kModel));
        QCOMPARE(app.get<GetSelectedGptModelUseCase>()->execute(), kModel);
        // Delivery needs the event loop, so the check polls. The two entries are "nothing
        // selected" and kModel.
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.first(), std::optional<GptModel>());
        QCOMPARE(seen.last(), kModel);
    }

    void modelListKeepsTheBackendOrderAndFailsOnBadBodies() {
        test::TestApp app;
        int call = 0;
        app.backend.on("GET", QStringLiteral("/get_models"), [&](const auto&) {
            // The first request gets two complete entries, the second an entry that lacks its id
            // and other fields.
            return ++call == 1 ? FakeBackend::json(
                                     R"({"data":[{"title":"B","id":"b","svg":"","stars":1,"take":1},
                                                             {"title":"A","id":"a","svg":"","stars":2,"take":9,"image":true}]})")
                               : FakeBackend::json(R"({"data":[{"title":"B"}]})");
        });
        const QList<GptModel> models =
            test::runTaskResult(app.get<GetGptModelsUseCase>()->execute());
        QCOMPARE(models.size(), 2);
        // Sorting by title or id would put "a" first, so finding "b" here shows that the order of
        // the reply was kept.
        QCOMPARE(models[0].id, QStringLiteral("b"));
        QVERIFY(models[1].image);
        // The list is requested again on this call; a remembered first result would hide the bad
        // body and nothing would be thrown.
        QVERIFY_THROWS_EXCEPTION(TypeError, runTask(app.get<GetGptModelsUseCase>()->execute()));
    }

    void configurationIsFetchedOncePerRunAndRetriedAfterAFailure() {
        test::TestApp app;
        int call = 0;
        app.backend.on("GET", QStringLiteral("/get_config"), [&](const auto&) {
            return ++call == 1 ? FakeBackend::json("{}", 503)
                               : FakeBackend::json(R"({"data":{"contactFormShowIn":3.7}})");
        });
        auto config = app.get<GetConfigUseCase>();
        // The 503 surfaces as ApiError and must not be remembered, or the next execute() could not
        // succeed.
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(config->execute()));
        // The fraction is cut off, not rounded: 3.7 gives 3, where rounding would give 4.
        QCOMPARE(test::runTaskResult(config->execute()).contactFormShowIn, 3);
        QCOMPARE(test::runTaskResult(app.get<GetConfigUseCase>()->execute()).contactFormShowIn, 3);
        // Three executions make two requests: the failed one and the successful one. The third is
        // answered from the stored result, even through a newly looked-up use case.
        QCOMPARE(call, 2);
    }

    void askQuestionEventCarriesOnlyTheModel() {
        const UserEvent event = UserEvents::askQuestion(QStringLiteral("m-1"));
        QCOMPARE(event.name, QStringLiteral("ask_question"));
        // The whole map is compared, so any additional parameter would fail the test.
        QCOMPARE(event.parameters, (QVariantMap{{QStringLiteral("model"), QStringLiteral("m-1")}}));
    }

    void analyticsSendsBatchesWithoutPersonalData() {
        test::FakeBackend collector;
        QList<QByteArray> bodies;
        collector.on("POST", QStringLiteral("/events"), [&](const auto& r) {
            bodies.append(r.body);
            return FakeBackend::json("{}");
        });
        AnalyticsClient analytics(QUrl(collector.baseUrl() + QStringLiteral("/events")),
                                  QStringLiteral("kavextests"));
        analytics.report(QStringLiteral("before_activation"), {});
        // An event reported before activate() is discarded, not held back for later, which is why
        // the batch below counts two events and not three.
        QCOMPARE(analytics.pendingCount(), 0);
        QVERIFY(analytics.activate(QString(36, QLatin1Char('k'))));
        // The expectation must be set before report() logs the warning. QTest also fails the test
        // if the message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("dropping parameter.*userId")));
        analytics.report(QStringLiteral("ask_question"),
                         {{QStringLiteral("model"), QStringLiteral("m-1")},
                          {QStringLiteral("userId"), QStringLiteral("Acc-secret")}});
        analytics.report(QStringLiteral("login"), {});
        QSignalSpy sent(&analytics, &AnalyticsClient::batchSent);
        // wait() runs the event loop in which the batch goes out; the extra 5 seconds leave room
        // for the HTTP exchange after the batching delay.
        QVERIFY(sent.wait(AnalyticsClient::kBatchDelayMs + 5000));
        // Two events, ask_question and login, travel in one POST. The refused userId costs the
        // first event that parameter but not its place in the batch.
        QCOMPARE(sent.first().first().toInt(), 2);
        QCOMPARE(bodies.size(), 1);
        QVERIFY(!bodies.first().contains("Acc-secret"));
        QVERIFY(bodies.first().contains(R"("parameters":{"model":"m-1"})"));
        // The key given to activate() is expected back as the bearer token of the request.
        QCOMPARE(collector.requests.first().headers.contains(
                     {"Authorization", "Bearer " + QByteArray(36, 'k')}),
                 true);
    }
};

QTEST_GUILESS_MAIN(TestModelsConfig)
#include "tst_modelsconfig.moc"
