// SPDX-License-Identifier: MIT
// The whole headless application against a real kavex-server on loopback: sign in on the
// website, ask, sign out, ask again. The guest's question must land in a chat of the
// anonymous identity and leave the account's chat as it was.
#include "application/use_case/auth/LogOutUseCase.h"
#include "infrastructure/api/ChatApi.h"
#include "infrastructure/storage/UserStorage.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/OAuthCubit.h"
#include "support/ServerProcess.h"
#include "support/TestApp.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

using namespace kavex;

namespace {

// Follows one user through guest, account and guest again, and reads both identities' chats back
// from the server at the end. The server starts once in initTestCase(), which also sets the origin
// that signUp() and the application connect to. The sign-in link from signUp() enters through
// DeepLinkListener, and ChatCubit then sends the questions. Identity changes travel asynchronously
// between the controllers, so the test waits for their visible effect before each next step.
QStringList questionsOf(const QList<MessageResponse>& pairs) {
    QStringList questions;
    for (const MessageResponse& pair : pairs) {
        questions.append(pair.question);
    }
    return questions;
}

} // namespace

class TestIdentityEndToEnd : public QObject {
    Q_OBJECT
private:
    test::ServerProcess _server;
    QString _origin;

    // Plays the browser: signs an account up and returns the link the website hands back.
    QString signUp() {
        QNetworkAccessManager web;
        web.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        const auto wait = [](QNetworkReply* reply) {
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        };
        QNetworkReply* page = web.get(QNetworkRequest(QUrl(_origin + u"/login?from=/app/link"_qs)));
        wait(page);
        const QString html = QString::fromUtf8(page->readAll());
        page->deleteLater();
        // The token is taken from the login page and sent back in the form. Both requests go
        // through the same manager, whose cookie jar carries any session cookie from the first to
        // the second.
        const QString csrf =
            QRegularExpression(u"name=\"csrf\" value=\"([0-9a-f]+)\""_qs).match(html).captured(1);
        QUrlQuery form;
        form.addQueryItem(u"csrf"_qs, csrf);
        form.addQueryItem(u"from"_qs, u"/app/link"_qs);
        form.addQueryItem(u"name"_qs, u"Анна"_qs);
        form.addQueryItem(u"email"_qs, u"anna@example.org"_qs);
        form.addQueryItem(u"password"_qs, u"end to end password"_qs);
        QNetworkRequest post(QUrl(_origin + u"/signup"_qs));
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // Full encoding turns the Cyrillic name and the spaces in the password into percent
        // escapes, as a form body requires.
        QNetworkReply* answer = web.post(post, form.toString(QUrl::FullyEncoded).toUtf8());
        wait(answer);
        // Deletion is deferred until control returns to the event loop, so the header can still be
        // read on the next line.
        answer->deleteLater();
        return QString::fromUtf8(answer->rawHeader("Location"));
    }

    // The parameters are taken by value because the coroutine outlives its call expression: its
    // frame keeps the repository and the id across each co_await. Any number of chats other than
    // one gives an empty result, so a question that landed in an extra chat fails the comparison.
    static QCoro::Task<QList<MessageResponse>>
    pairsOfOnlyChat(std::shared_ptr<ChatRepository> chats, QString userId) {
        const QList<ChatInfo> list = co_await chats->getChatsInfo(userId);
        if (list.size() != 1) {
            co_return QList<MessageResponse>();
        }
        co_return co_await chats->getChatMessages(list.first().id);
    }

private slots:
    void initTestCase() {
        QVERIFY(_server.start(QStringLiteral(KAVEX_SERVER_BINARY), 5));
        _origin = _server.origin();
    }

    void cleanupTestCase() { _server.stop(); }

    void aGuestQuestionAfterSignOutLandsInAnAnonymousChat() {
        test::TestApp app(_origin);
        auto chat = app.get<ChatCubit>();
        auto oauth = app.get<OAuthCubit>();
        auto storage = app.get<UserStorage>();
        auto chats = app.get<ChatRepository>();
        // A model is selected up front, the first one offered, so that the questions below are
        // sent with a selection in place.
        test::runTask(app.get<ChangeGptModelTypeUseCase>()->execute(
            test::runTaskResult(app.get<GetGptModelsUseCase>()->execute()).first()));
        // The task is awaited to its end, so by then the answer must be complete and the chat
        // selected.
        const auto ask = [&](const QString& text) {
            test::runTask(chat->sendMessage(text));
            QVERIFY(!chat->state().inProgress);
            QVERIFY(chat->state().selectedChat.has_value());
        };

        // An anonymous identity exists, as after any earlier use of the application.
        const QString guest = test::runTaskResult(app.get<GetUserIdUseCase>()->execute());
        QVERIFY(guest.startsWith(u"temp-user-c"_qs));

        const QString link = signUp();
        QVERIFY2(link.startsWith(u"kavex://auth?userId="_qs), qPrintable(link));
        // Listening starts before the link is handed over; the user id appearing in storage marks
        // the end of the sign-in.
        oauth->startListen();
        app.get<DeepLinkListener>()->receive(link);
        QTRY_VERIFY_WITH_TIMEOUT(storage->getUserId().has_value(), 5000);
        const QString account = *storage->getUserId();
        QTest::qWait(50); // the sign-in reaches the chat controller

        ask(u"Вопрос аккаунта"_qs);
        const QString accountChat = chat->state().selectedChat->id;

        app.get<LogOutUseCase>()->execute();
        // Signing out reaches the chat controller later, and asking before the selection is
        // cleared could continue the account's chat.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->state().selectedChat, 5000);
        QVERIFY(chat->state().messages.isEmpty());
        ask(u"Вопрос гостя"_qs);
        QVERIFY(chat->state().selectedChat->id != accountChat);

        // Exact lists, so each identity must own a single chat holding its own question and
        // nothing of the other's.
        QCOMPARE(questionsOf(test::runTaskResult(pairsOfOnlyChat(chats, guest))),
                 QStringList{u"Вопрос гостя"_qs});
        QCOMPARE(questionsOf(test::runTaskResult(pairsOfOnlyChat(chats, account))),
                 QStringList{u"Вопрос аккаунта"_qs});
        QTest::qWait(200); // the profile fetches that follow each answer end
    }
};

QTEST_GUILESS_MAIN(TestIdentityEndToEnd)
#include "tst_identity_endtoend.moc"
