// SPDX-License-Identifier: MIT
#include "presentation/controllers/HistoryCubit.h"
#include "support/FakeRepositories.h"
#include "support/RunTask.h"

#include <QTest>

using namespace kavex;
using namespace kavex::test;

namespace {

// Runs HistoryCubit over fake chat and user repositories to check when the list is loaded,
// reloaded or left alone. The tests change what the fake returns before triggering an action, so
// new ids in the state prove that a reload took place. All chats carry the same fixed time, which
// leaves the id as the thing to compare.
ChatInfo chat(const QString& id) {
    const DateTime at = DateTime::parseIso8601(u"2024-05-01T10:00:00Z");
    return {id, id, at, at};
}

QStringList ids(const HistoryState& state) {
    QStringList result;
    for (const ChatInfo& c : state.chats) {
        result.append(c.id);
    }
    return result;
}

} // namespace

class TestHistoryCubit : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeChatRepository> _chats;
    // Shared by the auth status and user id use cases, so changing the user here both signals the
    // cubit and decides whose chats are asked for.
    std::shared_ptr<FakeLocalUserRepository> _users;

    std::unique_ptr<HistoryCubit> makeCubit() {
        auto userId = std::make_shared<GetUserIdUseCase>(
            _users, std::make_shared<GenerateTempUserIdUseCase>(_users));
        return std::make_unique<HistoryCubit>(
            std::make_shared<ListenAuthStatusUseCase>(
                _users, std::make_shared<GetAuthStatusUseCase>(_users)),
            std::make_shared<GetChatsInfoUseCase>(_chats, userId),
            std::make_shared<RenameChatUseCase>(_chats),
            std::make_shared<RemoveChatUseCase>(_chats));
    }

private slots:
    void init() {
        _chats = std::make_shared<FakeChatRepository>();
        _users = std::make_shared<FakeLocalUserRepository>();
        _chats->chats = {chat(u"a"_qs), chat(u"b"_qs)};
    }

    void loadsOnCreationAndAddsNewChatsInFront() {
        auto cubit = makeCubit();
        // Creation only starts the load; until the first list arrives, loadedState() throws
        // instead of returning an empty list.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)cubit->loadedState());
        cubit->createNewChat(chat(u"early"_qs)); // before the first list: ignored
        QTRY_VERIFY(cubit->state().isLoaded);
        QCOMPARE(ids(cubit->state()), (QStringList{u"a"_qs, u"b"_qs}));

        cubit->createNewChat(chat(u"new"_qs));
        // A known id is neither added twice nor moved to the front: the size stays at 3 and "b"
        // stays last.
        cubit->createNewChat(chat(u"b"_qs)); // already listed
        QCOMPARE(cubit->loadedState().size(), 3);
        QCOMPARE(ids(cubit->state()), (QStringList{u"new"_qs, u"a"_qs, u"b"_qs}));
    }

    void renameAndRemoveReloadTheWholeList() {
        auto cubit = makeCubit();
        QTRY_VERIFY(cubit->state().isLoaded);
        // The fake's answer has nothing to do with the requested name, so a cubit that merely
        // edited its own copy would show "a" and fail.
        _chats->chats = {chat(u"renamed"_qs)};
        runTask(cubit->renameChat(chat(u"a"_qs), u"Новое имя"_qs));
        QCOMPARE(_chats->renamed, QStringList{u"a=Новое имя"_qs});
        QCOMPARE(ids(cubit->state()), QStringList{u"renamed"_qs});

        _chats->chats = {};
        runTask(cubit->removeChat(chat(u"renamed"_qs)));
        QCOMPARE(_chats->removed, QStringList{u"renamed"_qs});
        // An empty list after a reload still counts as loaded, which sets "no chats" apart from
        // "not loaded yet".
        QVERIFY(cubit->state().isLoaded);
        QVERIFY(cubit->state().chats.isEmpty());
    }

    void aRefusedRenameOrRemoveLeavesTheListAsItWas() {
        auto cubit = makeCubit();
        QTRY_VERIFY(cubit->state().isLoaded);
        const HistoryState before = cubit->state();
        _chats->writesFail = true;
        // Acts as a trap: if a refused write were followed by a reload, "other" would appear in
        // the state.
        _chats->chats = {chat(u"other"_qs)};
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(cubit->renameChat(chat(u"a"_qs), u"x"_qs)));
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(cubit->removeChat(chat(u"a"_qs))));
        QTest::qWait(20);
        QCOMPARE(cubit->state(), before);
    }

    void signingInOrOutReloadsTheList() {
        auto cubit = makeCubit();
        QTRY_VERIFY(cubit->state().isLoaded);
        _chats->chats = {chat(u"account"_qs)};
        // Nothing asks the cubit to reload here; the changed user id alone has to cause it through
        // the auth status stream.
        runTask(_users->setRealUserId(u"acc1"_qs));
        QTRY_COMPARE(ids(cubit->state()), QStringList{u"account"_qs});

        cubit->close();
        _chats->chats = {};
        // Signing out after close() must not empty the list, although the repository would now
        // answer with no chats.
        runTask(_users->setRealUserId(std::nullopt));
        QTest::qWait(30);
        QCOMPARE(ids(cubit->state()), QStringList{u"account"_qs});
    }
};

QTEST_GUILESS_MAIN(TestHistoryCubit)
#include "tst_historycubit.moc"
