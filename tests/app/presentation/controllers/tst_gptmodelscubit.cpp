// SPDX-License-Identifier: MIT
#include "core/CopyWith.h"
#include "presentation/controllers/GptModelsCubit.h"
#include "support/FakeRepositories.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kavex;
using namespace kavex::test;

namespace {

// Runs GptModelsCubit over fake repositories to check which model ends up selected and when that
// choice is written back. A test fills _chats with the offered models and _store with the stored
// selection, and only then calls makeCubit(), because loading starts at creation. Results arrive
// through the event loop, so the tests poll the state instead of reading it once. The write log in
// _store tells a selection that was merely kept from one that was replaced.
GptModel model(const QString& id, qint64 take, bool deprecated = false, const QString& title = {}) {
    return copyWith(GptModel(), [&](GptModel& m) {
        m.id = id;
        m.title = title.isEmpty() ? id : title;
        m.take = take;
        m.deprecated = deprecated;
    });
}

QStringList ids(const QList<GptModel>& models) {
    QStringList result;
    for (const GptModel& m : models) {
        result.append(m.id);
    }
    return result;
}

} // namespace

class TestGptModelsCubit : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeChatRepository> _chats;
    // Not created in init(), since each test seeds it with its own stored selection. Qt Test
    // reuses one object for all test functions, so a test that forgot to assign it would run on
    // the repository of the test before.
    std::shared_ptr<FakeGptModelRepository> _store;

    // The use cases that read, stream and change the selection share one _store, so a change made
    // through one of them can come back to the cubit through the stream.
    std::unique_ptr<GptModelsCubit> makeCubit() {
        return std::make_unique<GptModelsCubit>(
            std::make_shared<GetSelectedGptModelStreamUseCase>(_store),
            std::make_shared<ChangeGptModelTypeUseCase>(_store),
            std::make_shared<GetGptModelsUseCase>(_chats),
            std::make_shared<GetSelectedGptModelUseCase>(_store));
    }

private slots:
    // Runs before each test function and each data row, so a model list or failure flag set by one
    // doesn't leak into the next.
    void init() { _chats = std::make_shared<FakeChatRepository>(); }

    void theSelectionIsSettledOnce_data() {
        QTest::addColumn<QList<GptModel>>("offered");
        QTest::addColumn<std::optional<GptModel>>("stored");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<std::optional<GptModel>>("selected");
        QTest::addColumn<bool>("written");
        const QList<GptModel> offered{model(u"mid"_qs, 2), model(u"old"_qs, 9, true),
                                      model(u"top"_qs, 5), model(u"low"_qs, 0)};
        // Sorted by take, highest first, with the deprecated model left out: takes 5, 2 and 0 give
        // top, mid, low. The last visible model, used as the default below, is therefore the one
        // with the lowest take.
        const QStringList order{u"top"_qs, u"mid"_qs, u"low"_qs};
        QTest::newRow("nothing stored: the last visible model")
            << offered << std::optional<GptModel>() << order << std::optional(model(u"low"_qs, 0))
            << true;
        // The stored title differs from the offered one, so the match can't rest on the title.
        // Keeping the old title and writing nothing shows that a valid choice isn't refreshed from
        // the list.
        QTest::newRow("stored and offered: kept as stored, old title included")
            << offered << std::optional(model(u"mid"_qs, 2, false, u"Old title"_qs)) << order
            << std::optional(model(u"mid"_qs, 2, false, u"Old title"_qs)) << false;
        // The stored copy isn't marked deprecated; only the offered entry with the same id is. The
        // decision must therefore come from the fresh list and not from the stored flag.
        QTest::newRow("stored but deprecated now: replaced")
            << offered << std::optional(model(u"old"_qs, 9)) << order
            << std::optional(model(u"low"_qs, 0)) << true;
        QTest::newRow("stored but no longer offered: replaced")
            << offered << std::optional(model(u"gone"_qs, 1)) << order
            << std::optional(model(u"low"_qs, 0)) << true;
        // With no visible model there is nothing to fall back on, so the stored choice stays even
        // though it is not offered, and no write happens.
        QTest::newRow("everything deprecated: the stored choice stays")
            << QList<GptModel>{model(u"old"_qs, 1, true)} << std::optional(model(u"gone"_qs, 1))
            << QStringList() << std::optional(model(u"gone"_qs, 1)) << false;
    }
    void theSelectionIsSettledOnce() {
        QFETCH(QList<GptModel>, offered);
        QFETCH(std::optional<GptModel>, stored);
        QFETCH(QStringList, visible);
        QFETCH(std::optional<GptModel>, selected);
        QFETCH(bool, written);
        _chats->models = offered;
        _store = std::make_shared<FakeGptModelRepository>(stored);
        auto cubit = makeCubit();
        QTRY_COMPARE(cubit->state().selected, stored); // the replayed selection comes first
        QTRY_COMPARE(ids(cubit->state().gptModels), visible);
        QTRY_COMPARE(cubit->state().selected, selected);
        QCOMPARE(ids(cubit->filteredModels()), visible);
        // Checked after the selection has settled: a replacement costs exactly one write, and a
        // kept choice none. The replaced selection coming back through the stream must not trigger
        // another.
        QCOMPARE(_store->writes.size(), written ? 1 : 0);
    }

    void switchingFollowsTheStoredSelection() {
        _chats->models = {model(u"a"_qs, 2), model(u"b"_qs, 1)};
        _store = std::make_shared<FakeGptModelRepository>(model(u"a"_qs, 2));
        auto cubit = makeCubit();
        QTRY_COMPARE(cubit->state().gptModels.size(), 2);
        runTask(cubit->switchModelTo(model(u"b"_qs, 1)));
        QTRY_COMPARE(cubit->state().selected, std::optional(model(u"b"_qs, 1)));
        QCOMPARE(_store->gptModel(), std::optional(model(u"b"_qs, 1)));

        cubit->close();
        // The store still changes after close(), but the cubit must no longer follow it. The short
        // wait gives a late delivery the chance to show up before the state is compared.
        runTask(_store->setModel(model(u"a"_qs, 2)));
        QTest::qWait(20);
        QCOMPARE(cubit->state().selected, std::optional(model(u"b"_qs, 1)));
    }

    void aFailedListKeepsTheStoredSelectionAndNoList() {
        _chats->modelsFail = true;
        _store = std::make_shared<FakeGptModelRepository>(model(u"a"_qs, 2));
        auto cubit = makeCubit();
        // Qt Test fails the test if an announced message never comes, so this also asserts that
        // the failure is logged. It must be registered before the warning is emitted, which here
        // means before the event loop runs in the wait below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"model list unavailable"_qs));
        QTest::qWait(50);
        QCOMPARE(cubit->state(), (GptModelsState{{}, model(u"a"_qs, 2)}));
        QVERIFY(_store->writes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGptModelsCubit)
#include "tst_gptmodelscubit.moc"
