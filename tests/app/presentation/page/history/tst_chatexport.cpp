// SPDX-License-Identifier: MIT
// "Экспорт в Markdown…" on the real drawer: the save dialog's suggestion, the file and the
// pictures beside it, the progress at the drawer's foot and the toasts of every failure.
#include "presentation/controllers/ChatExportCubit.h"
#include "presentation/controllers/FeedbackNotifier.h"
#include "presentation/page/history/ChatExportFlow.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/ExportProgressBar.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "support/EncodedImage.h"
#include "support/FakeBackend.h"
#include "support/ScreensFixture.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace kavex;
using namespace kavex::test;

namespace {

// Stands in for the real notifier and keeps the texts in order, so tests can check the wording and
// also that nothing was shown.
struct Toasts : FeedbackNotifier {
    QStringList errors;
    QStringList feedback;
    void showError(const QString& text) override { errors.append(text); }
    void showFeedback(const QString& text) override { feedback.append(text); }
};

// A file that can't be opened reads as an empty string, so comparing with the expected text fails
// when the export is missing.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Exports one chat from its row's context menu, with a fake backend serving the pictures and a
// stubbed save dialog. A test calls openDrawer(), fills in the chat's messages, calls
// exportFromTheMenu(), waits until exportRunning() is false, and then looks at the files in the
// temporary folder and the recorded toasts.
class TestChatExport : public QObject {
    Q_OBJECT

    std::unique_ptr<ScreensFixture> _app;
    std::unique_ptr<FakeBackend> _backend;
    std::shared_ptr<Toasts> _toasts;
    // One folder serves the whole run, so files stay from one test to the next. The test that
    // expects задачи-1.png has to run before the one that puts its own file under that name, since
    // a taken name changes the one the picture gets.
    QTemporaryDir _dir;
    // Belongs to the fixture's window and is valid only until cleanup() destroys the fixture.
    MacosDrawerWidget* _drawer = nullptr;
    QStringList _suggested;

    // Builds the backend and the screens, waits for the chat's row and replaces the save dialog.
    // answerPath is what that dialog will return; an empty one means the user cancelled.
    void openDrawer(const QString& answerPath) {
        _backend = std::make_unique<FakeBackend>();
        _app = std::make_unique<ScreensFixture>();
        _app->registry.registerFactory<ChatExportCubit>([chats = _app->chats] {
            return std::make_shared<ChatExportCubit>(
                std::make_shared<GetChatMessagesUseCase>(chats));
        });
        _app->remote->profiles[u"temp-user-c1"_qs] = UserInfo{u"temp-user-c1"_qs, {}, {}};
        // The title holds a colon and a slash on purpose, so that the suggested file name has
        // something to replace.
        _app->chats->chats = {
            chatAt(u"c1"_qs, u"Задачи: дроби/корни"_qs, u"2024-03-15T08:00:00Z"_qs)};
        _app->show();
        _drawer = _app->window.findChild<MacosDrawerWidget*>();
        QVERIFY(_drawer != nullptr);
        // The list fills after the window is shown, and exportFromTheMenu() takes its first row
        // without checking that there is one.
        QTRY_COMPARE(_drawer->historyList()->items().size(), 1);
        _suggested.clear();
        _drawer->exportFlow()->setPathAsker([this, answerPath](QWidget*, const QString& suggested) {
            // Recording each suggestion also counts how often the dialog was asked for, which is
            // how a refused export is told from a started one.
            _suggested.append(suggested);
            return answerPath;
        });
    }

    void exportFromTheMenu() {
        ChatItem* row = _drawer->historyList()->items().first();
        std::unique_ptr<QMenu> menu(row->createContextMenu());
        // The export is the third entry; theMenuOffersTheExportAfterRenameAndRemove() pins that
        // order.
        menu->actions().at(2)->trigger();
        // The export begins once the menu's own handling is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    // The cubit does not exist until an export starts, so has() is asked before read(). The result
    // is false both before an export and after it, so waiting for false proves something only once
    // one has begun.
    [[nodiscard]] bool exportRunning() {
        return _app->controllers().has<ChatExportCubit>() &&
               _app->read<ChatExportCubit>().state().exporting;
    }

private slots:
    void init() {
        // A new recorder for each test, so that the counts start from zero.
        _toasts = std::make_shared<Toasts>();
        FeedbackNotifier::setCurrent(_toasts);
    }
    void cleanup() {
        // The screens go before the backend they send requests to, and the notifier is cleared
        // last, so a toast raised during the teardown still has somewhere to go.
        _app.reset();
        _backend.reset();
        FeedbackNotifier::setCurrent(nullptr);
    }

    void theMenuOffersTheExportAfterRenameAndRemove() {
        openDrawer({});
        ChatItem* row = _drawer->historyList()->items().first();
        std::unique_ptr<QMenu> menu(row->createContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        QCOMPARE(texts,
                 (QStringList{u"Переименовать"_qs, u"Удалить"_qs, u"Экспорт в Markdown…"_qs}));
    }

    void theDialogSuggestsTheChatsNameAndCancellingDoesNothing() {
        openDrawer({});
        exportFromTheMenu();
        QCOMPARE(_suggested.size(), 1);
        // The colon and the slash each become an underscore, while the space after the colon
        // stays.
        QCOMPARE(QFileInfo(_suggested.first()).fileName(), u"Задачи_ дроби_корни.md"_qs);
        // Leaves a wrongly started export a moment to show itself before the checks that nothing
        // happened.
        QTest::qWait(20);
        QVERIFY(!_app->controllers().has<ChatExportCubit>());
        QVERIFY(_toasts->errors.isEmpty() && _toasts->feedback.isEmpty());
    }

    // One picture arrives, one is gone from the backend: the file is written with the one
    // saved beside it, the other linked by its address, and the toast names its question.
    void theFileGetsThePicturesBesideItAndAMissingOneIsNamed() {
        const QString path = _dir.filePath(u"задачи.md"_qs);
        openDrawer(path);
        const QByteArray png = encodedImage({4, 3});
        _backend->on("GET", u"/images/ok"_qs, [png](const FakeBackend::Request&) {
            // Held back so that the export is long enough to show its progress.
            return FakeBackend::Response{200, png, {{"Content-Type", "image/png"}}, 600};
        });
        // No handler is registered for this address, so the second picture can't be fetched.
        const QString gone = _backend->baseUrl() + u"/images/gone"_qs;
        _app->chats->chatMessages[u"c1"_qs] = {
            {1, u"Сколько будет 1/2 + 1/3?"_qs, u"Ответ: \\(\\frac{5}{6}\\)."_qs, std::nullopt,
             _backend->baseUrl() + u"/images/ok"_qs},
            {2, u"А это?"_qs, u"Не вижу картинки."_qs, std::nullopt, gone},
        };
        exportFromTheMenu();
        ExportProgressBar* progress = _drawer->exportFlow()->progressBar();
        QTRY_VERIFY(progress->isVisible());
        // The total counts both pictures, including the one that will fail. The bar has to be read
        // while the first is still held back, or the count would have moved on.
        QCOMPARE(progress->text(), u"Экспорт «Задачи: дроби/корни»: картинки 0 из 2"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(!exportRunning(), 10000);
        QVERIFY(!progress->isVisible());

        // The question becomes a quote with its picture inside, and the answer follows as plain
        // text. The formula's \( \) marks turn into $ signs. The saved picture is named after the
        // export file and its number, задачи plus -1, and linked by that name alone, so the folder
        // can be moved as a whole.
        QCOMPARE(read(path), u"# Задачи: дроби/корни\n\n"
                             "> Сколько будет 1/2 + 1/3?\n>\n> ![](задачи-1.png)\n\n"
                             "Ответ: $\\frac{5}{6}$.\n\n"
                             "> А это?\n>\n> ![](%1)\n\nНе вижу картинки.\n"_qs.arg(gone));
        QFile picture(_dir.filePath(u"задачи-1.png"_qs));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // The picture is saved byte for byte as it was received, not encoded again.
        QCOMPARE(picture.readAll(), png);
        QVERIFY(!QFile::exists(_dir.filePath(u"задачи-2.png"_qs)));
        QCOMPARE(_toasts->errors.size(), 1);
        // The space after the 2 keeps a number such as 20 from matching.
        QVERIFY2(_toasts->errors.first().contains(u"«задачи.md»"_qs) &&
                     _toasts->errors.first().contains(u"к вопросу 2 "_qs),
                 qPrintable(_toasts->errors.first()));
        // An export with a missing picture reports only the error, without the success toast
        // beside it.
        QVERIFY(_toasts->feedback.isEmpty());
    }

    void aPictureNeverReplacesAFileBesideTheExport() {
        const QString path = _dir.filePath(u"задачи.md"_qs);
        QFile mine(_dir.filePath(u"задачи-1.png"_qs));
        QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4);
        // Closed before the export starts, so that the four bytes are on disk when it looks for a
        // free name.
        mine.close();
        openDrawer(path);
        const QByteArray png = encodedImage({4, 3});
        _backend->on("GET", u"/images/ok"_qs, [png](const FakeBackend::Request&) {
            return FakeBackend::Response{200, png, {{"Content-Type", "image/png"}}, 0};
        });
        _app->chats->chatMessages[u"c1"_qs] = {
            {1, u"Что это?"_qs, u"Круг."_qs, std::nullopt, _backend->baseUrl() + u"/images/ok"_qs}};
        exportFromTheMenu();
        QTRY_VERIFY_WITH_TIMEOUT(!exportRunning(), 10000);
        // задачи-1.png is taken, so the picture gets a further -2 after its number, and the link
        // in the text must use the new name too.
        QVERIFY(read(path).contains(u"![](задачи-1-2.png)"_qs));
        QFile kept(_dir.filePath(u"задачи-1.png"_qs));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
        QFile saved(_dir.filePath(u"задачи-1-2.png"_qs));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), png);
    }

    void aCompleteExportSaysWhereTheFileIs() {
        const QString path = _dir.filePath(u"полный.md"_qs);
        openDrawer(path);
        _app->chats->chatMessages[u"c1"_qs] = {{1, u"Привет"_qs, u"Здравствуйте!"_qs, {}, {}}};
        exportFromTheMenu();
        QTRY_VERIFY(!exportRunning());
        QCOMPARE(read(path), u"# Задачи: дроби/корни\n\n> Привет\n\nЗдравствуйте!\n"_qs);
        QCOMPARE(_toasts->feedback, QStringList{u"Чат сохранён в «полный.md»"_qs});
        QVERIFY(_toasts->errors.isEmpty());
    }

    void aSecondExportWaitsForTheFirst() {
        const QString path = _dir.filePath(u"первый.md"_qs);
        openDrawer(path);
        _app->chats->chatMessages[u"c1"_qs] = {{1, u"Привет"_qs, u"Ответ"_qs, {}, {}}};
        // Loading takes 200 ms, so the first export is still running when the second is asked for.
        _app->chats->messageDelays[u"c1"_qs] = std::chrono::milliseconds(200);
        exportFromTheMenu();
        exportFromTheMenu();
        // Refused before the dialog: no file chosen for nothing.
        QCOMPARE(_suggested.size(), 1);
        QCOMPARE(_toasts->errors,
                 QStringList{u"Дождитесь конца экспорта чата «Задачи: дроби/корни»."_qs});
        QTRY_VERIFY(!exportRunning());
        // The refused request leaves the first export alone, which finishes with a single success
        // toast.
        QCOMPARE(_toasts->feedback, QStringList{u"Чат сохранён в «первый.md»"_qs});
    }

    void failuresAreToldAndLeaveNoFile_data() {
        QTest::addColumn<bool>("chatLoads");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("chat cannot load")
            << false << u"c.md"_qs << u"Не удалось загрузить чат «Задачи: дроби/корни»"_qs;
        // The folders in this path don't exist and the export must not create them. The toast
        // names only the last part, папки.md.
        QTest::newRow("folder missing")
            << true << u"нет/такой/папки.md"_qs << u"Не удалось записать файл «папки.md»"_qs;
    }
    void failuresAreToldAndLeaveNoFile() {
        QFETCH(bool, chatLoads);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const QString path = _dir.filePath(file);
        openDrawer(path);
        // Without an entry for c1 the chat fails to load, which is the first row's case.
        if (chatLoads)
            _app->chats->chatMessages[u"c1"_qs] = {{1, u"Привет"_qs, u"Ответ"_qs, {}, {}}};
        exportFromTheMenu();
        // has() is asked for as well, because exportRunning() is also false when no export ever
        // started.
        QTRY_VERIFY(_app->controllers().has<ChatExportCubit>() && !exportRunning());
        QCOMPARE(_toasts->errors.size(), 1);
        // Only the beginning is fixed, so the toast may go on to give the reason.
        QVERIFY2(_toasts->errors.first().startsWith(error), qPrintable(_toasts->errors.first()));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!_drawer->exportFlow()->progressBar()->isVisible());
    }
};

QTEST_MAIN(TestChatExport)
#include "tst_chatexport.moc"
