// SPDX-License-Identifier: MIT
// The real window as a screen reader sees it: the accessible tree in each state of the
// window, every control in it named and pressable through its accessible action, and the
// same controls reached and worked with the keyboard alone.
#include "main/KavexApp.h"
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/chat/AccessibleListControl.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/composer/ImageInputThumbnail.h"
#include "presentation/page/composer/InputField.h"
#include "presentation/page/composer/UserChatInput.h"
#include "presentation/page/dialogs/BaseDialog.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "presentation/page/drawer/DrawerToggle.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/settings/SettingsItem.h"
#include "presentation/shared/FocusRingOverlay.h"
#include "rendering/markdown/AnswerMarkdown.h"
#include "support/EncodedImage.h"
#include "support/RunTask.h"
#include "support/ScreensFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

using namespace kavex;
using namespace kavex::test;

namespace {

// Builds the root component over fakes, brings it into one of five scenes and examines it through
// accessible interfaces, focus and key events. A11yWindow does the setting up: it fills the fakes,
// waits for the cubits to load and opens what the scene asks for. Tests then find controls by role
// and name, press them, and look for the effect in cubit state, routes, the clipboard, the fakes
// or the Browser. A check that fails in the window's constructor leaves only the constructor, so
// the calling test runs on unless it asks currentTestFailed(). The Browser is shared by the whole
// run and emptied before each test.
constexpr char16_t kCode[] = u"int main() { return 0; }";

// One answer with both a formula and a fenced code block, so that the list has a code copy button
// to offer as well. Clipboard checks compare against this same text, line breaks included.
QString answerWithFormulaAndCode() {
    return u"Площадь круга $S = \\pi r^2$.\n\n```cpp\n"_qs + QString::fromUtf16(kCode) +
           u"\n```\n"_qs;
}

// The icon is a well-formed SVG that draws nothing, so models differ only in id and title.
GptModel model(const QString& id, const QString& title) {
    GptModel m;
    m.id = id;
    m.title = title;
    m.svg = u"<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'/>"_qs;
    return m;
}

// Every interface below root that a reader is offered: invisible ones and what they hold
// are left out.
void collect(QAccessibleInterface* root, QList<QAccessibleInterface*>& into) {
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        // Skipping before the recursion drops the whole subtree, even where a descendant of an
        // invisible node does not call itself invisible. A null child is passed over too.
        if (child == nullptr || child->state().invisible) {
            continue;
        }
        // A parent goes in before its children, so the list is in depth-first order and a search
        // from its front meets the outer of two matches first.
        into << child;
        collect(child, into);
    }
}

// Takes the place of the desktop's browser. QDesktopServices finds the slot by the name given at
// registration and calls it with the URL, so open has to stay a slot with this signature.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// What A11yWindow can set up. conversation and dialog both open the first chat; settings is the
// one scene without a stored profile.
enum class Scene { empty, conversation, settings, dialog, modelPanel };

// The root component over the screens' fakes, as the host shows it.
struct A11yWindow {
    // Declared before app and so destroyed after it: the component is built on this fixture's
    // registry and must not outlive it.
    ScreensFixture fx;
    std::unique_ptr<KavexApp> app;

    // email goes into the stored profile, which by default has none. It has no effect in
    // Scene::settings, where no profile is stored.
    explicit A11yWindow(Scene scene, std::optional<QString> email = {}) {
        fx.registry.registerInstance(std::make_shared<AppRouter>());
        // Tests rely on b being the selected model at the start. That is why picking a counts as a
        // change.
        fx.chats->models = {model(u"a"_qs, u"Модель А"_qs), model(u"b"_qs, u"Модель Б"_qs)};
        // Without a profile the settings offer signing in; with one, the drawer lists chats.
        if (scene != Scene::settings) {
            fx.remote->profiles[u"temp-user-c1"_qs] = UserInfo{u"temp-user-c1"_qs, email, {}};
        }
        // The dates set the order of the history: c1 is a day newer than c2 and stands above it.
        // It is also chats.first(), the chat that the conversation and dialog scenes open.
        fx.chats->chats = {chatAt(u"c1"_qs, u"Площадь круга"_qs, u"2024-03-15T08:00:00Z"_qs),
                           chatAt(u"c2"_qs, u"Код на C++"_qs, u"2024-03-14T08:00:00Z"_qs)};
        // One stored response becomes two messages, the question at index 0 and the answer at
        // index 1, which is why tests wait for a size of 2.
        fx.chats->chatMessages[u"c1"_qs] = {
            MessageResponse{7, u"Как найти площадь круга?"_qs, answerWithFormulaAndCode(), {}, {}}};
        fx.chats->chatMessages[u"c2"_qs] = {MessageResponse{8, u"Пример"_qs, u"Вот."_qs, {}, {}}};
        app = std::make_unique<KavexApp>(fx.registry);
        app->resize(1000, 760);
        app->show();
        // Focus and key handling depend on an active window, so being shown is not enough: the
        // window must first be exposed, then activated.
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        // User, history and models load on their own time. A scene opened before all three are in
        // would be examined in a passing state.
        QTRY_VERIFY(read<UserCubit>().state().isLoaded);
        QTRY_VERIFY(read<HistoryCubit>().state().isLoaded);
        QTRY_VERIFY(read<GptModelsCubit>().state().selected.has_value());
        if (scene == Scene::conversation || scene == Scene::dialog) {
            runTask(read<ChatCubit>().selectChat(fx.chats->chats.first()));
            QTRY_COMPARE(read<ChatCubit>().state().messages.size(), 2);
            // Message 1 is the answer. Waiting for its controls keeps a test from searching the
            // tree before the buttons painted in the answer are there.
            QTRY_COMPARE(list()->controls(1).size(), 4); // code copy, copy, Markdown, thumbs down
        }
        if (scene == Scene::settings) {
            landing().push(MacosSettingsModalRoute());
            // Signing in is offered because this scene stored no profile, so finding the button
            // shows that the card is up and in its signed-out form.
            QTRY_VERIFY(named(QAccessible::Button, u"Войти"_qs) != nullptr);
        }
        if (scene == Scene::dialog) {
            landing().push(RenameChatDialogRoute({fx.chats->chats.first()}));
            // The push may take effect later, so the scene counts as ready only when the top page
            // is a dialog. The conversation stays open beneath it.
            QTRY_VERIFY(qobject_cast<BaseDialog*>(landing().topPage()) != nullptr);
        }
        if (scene == Scene::modelPanel) {
            switcher()->toggle();
            QVERIFY(switcher()->isPanelShown());
        }
    }

    // The lookup starts from whatever page is on top of the landing stack, so the cubit has to be
    // provided at or above that page.
    template <class T>
    T& read() const {
        return ControllerProvider::of(landing().topPage())->read<T>();
    }
    // The stack inside the root route, where the settings card and the dialogs are pushed. It
    // needs the root stack to have an active child, since the pointer is dereferenced at once.
    [[nodiscard]] RouteStack& landing() const {
        return *app->router().rootStack()->activeChildStack();
    }
    [[nodiscard]] MessageListView* list() const { return app->findChild<MessageListView*>(); }
    [[nodiscard]] GptModelSwitcher* switcher() const { return app->findChild<GptModelSwitcher*>(); }
    // Walks the tree anew on each call, so the list is a snapshot: after a press or a route
    // change, ask again. The window's own interface is the starting point and is not in the list.
    [[nodiscard]] QList<QAccessibleInterface*> offered() const {
        QList<QAccessibleInterface*> all;
        collect(QAccessible::queryAccessibleInterface(app.get()), all);
        return all;
    }
    // Gives the first match in tree order, or null when nothing offered has both the role and the
    // exact name. Inside a QTRY macro null means "not yet", because each attempt searches a fresh
    // snapshot.
    [[nodiscard]] QAccessibleInterface* named(QAccessible::Role role, const QString& name) const {
        for (QAccessibleInterface* iface : offered()) {
            if (iface->role() == role && iface->text(QAccessible::Name) == name) {
                return iface;
            }
        }
        return nullptr;
    }
    [[nodiscard]] QString topRoute() const { return landing().topRouteName(); }
};

using Check = std::function<void(A11yWindow&, Browser&)>;

} // namespace

// QTest columns keep their values in a QVariant, which needs a metatype for each type. The macro
// has to stand outside every namespace and before the first use in addColumn.
Q_DECLARE_METATYPE(Scene)
Q_DECLARE_METATYPE(Check)

class TestAccessibility : public QObject {
    Q_OBJECT

    Browser _browser;

private slots:
    void initTestCase() {
        animations::setEnabled(false);
        // Qt picks the handler by scheme, so http addresses reach _browser and do not leave the
        // test; an https address would not come this way.
        QDesktopServices::setUrlHandler(u"http"_qs, &_browser, "open");
    }
    // Unset while the receiver still exists: _browser is a member and lives until the test object
    // itself goes.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(u"http"_qs); }
    // Rows that expect exactly one opened address depend on this, since the Browser keeps what
    // earlier rows opened.
    void init() { _browser.opened.clear(); }

    // Each row gives a scene, the role and name of a control in it, and a Check that is run after
    // the press. The three helpers below build the Checks that several rows share; the other rows
    // write their own.
    void everyControlIsNamedAndPressable_data() {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Check>("effect");
        // The inner lambda copies the pointer: rows run after this function has returned, so a
        // reference to the parameter would dangle.
        const auto route = [](const char16_t* name) {
            return Check([name](A11yWindow& w, Browser&) {
                QTRY_COMPARE(w.topRoute(), QString::fromUtf16(name));
            });
        };
        // Compares only the path, so the rows hold whatever host the links are built on. A size of
        // exactly 1 also catches a press that opens the page twice.
        const auto opens = [](const char* path) {
            return Check([path](A11yWindow& w, Browser& browser) {
                QTRY_COMPARE(browser.opened.size(), 1);
                QCOMPARE(browser.opened[0].path(), QString::fromLatin1(path));
                Q_UNUSED(w);
            });
        };
        // Covers a toast's whole life: its text is set, it is offered as an alert under that text,
        // and pressing it sends it away.
        const auto toast = [](const QString& message) {
            return Check([message](A11yWindow& w, Browser&) {
                FeedbackNotificationProvider* layer = w.app->notifications();
                QTRY_COMPARE(layer->message(), message);
                QAccessibleInterface* alert = w.named(QAccessible::AlertMessage, message);
                QVERIFY(alert != nullptr);
                // Pressed once it is in, it goes well before it would by itself.
                QTRY_VERIFY(!layer->isSliding());
                alert->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                // Half the usual time is what gives the check its meaning: if the press were
                // ignored, the toast would still be standing when this wait ran out.
                QTRY_VERIFY_WITH_TIMEOUT(layer->slideValue() == 0.0,
                                         FeedbackNotificationProvider::kDismissAfterMs / 2);
            });
        };
        QTest::newRow("settings button")
            << Scene::empty << int(QAccessible::Button) << u"Настройки"_qs
            << route(MacosSettingsModalRoute::kName);
        QTest::newRow("drawer toggle")
            << Scene::empty << int(QAccessible::Button) << u"Боковая панель"_qs
            << Check([](A11yWindow& w, Browser&) {
                   // The drawer is open at the start, so one press must have closed it. The cubit
                   // is read without a wait, so it has to change within the press itself.
                   QVERIFY(!w.read<MacosDrawerCubit>().state().isOpen);
               });
        // The button's name carries the selected title, so this row also fails if another model is
        // selected at the start.
        QTest::newRow("model switcher")
            << Scene::empty << int(QAccessible::ButtonMenu) << u"Модель: Модель Б"_qs
            << Check([](A11yWindow& w, Browser&) { QVERIFY(w.switcher()->isPanelShown()); });
        QTest::newRow("model item")
            << Scene::modelPanel << int(QAccessible::MenuItem) << u"Модель А"_qs
            << Check([](A11yWindow& w, Browser&) {
                   // Closing the panel belongs to the press and is checked at once; the new
                   // selection may come later and is waited for.
                   QVERIFY(!w.switcher()->isPanelShown());
                   QTRY_COMPARE(w.read<GptModelsCubit>().state().selected->id, u"a"_qs);
               });
        QTest::newRow("history row")
            << Scene::empty << int(QAccessible::ListItem) << u"Код на C++"_qs
            << Check([](A11yWindow& w, Browser&) {
                   QTRY_COMPARE(w.read<ChatCubit>().state().messages.size(), 2);
                   // The other chat would give two messages as well; only the answer's text shows
                   // that c2 was opened.
                   QCOMPARE(w.read<ChatCubit>().state().messages[1].message, u"Вот."_qs);
               });
        QTest::newRow("new chat") << Scene::conversation << int(QAccessible::Button)
                                  << u"Новый чат"_qs << Check([](A11yWindow& w, Browser&) {
                                         QTRY_VERIFY(
                                             w.read<ChatCubit>().state().messages.isEmpty());
                                     });
        QTest::newRow("code copy")
            << Scene::conversation << int(QAccessible::Button) << u"Копировать код"_qs
            << Check([toast](A11yWindow& w, Browser& b) {
                   // The copy ends with the line break that stands before the closing fence, hence
                   // the added character.
                   QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf16(kCode) + u'\n');
                   toast(u"Сообщение скопировано"_qs)(w, b);
               });
        QTest::newRow("answer copy")
            << Scene::conversation << int(QAccessible::Button) << u"Копировать ответ"_qs
            << Check([toast](A11yWindow& w, Browser& b) {
                   // The answer is copied as its source text, dollar signs and code fence
                   // included, not as it looks on screen.
                   QCOMPARE(QApplication::clipboard()->text(), answerWithFormulaAndCode());
                   toast(u"Сообщение скопировано"_qs)(w, b);
               });
        QTest::newRow("markdown copy")
            << Scene::conversation << int(QAccessible::Button) << u"Копировать как Markdown"_qs
            << Check([toast](A11yWindow& w, Browser& b) {
                   // The expected text goes through the renderer's own normalise(), so this row
                   // follows whatever rules that function has.
                   QCOMPARE(QApplication::clipboard()->text(),
                            rendering::AnswerMarkdown::normalise(answerWithFormulaAndCode()));
                   toast(u"Сообщение скопировано"_qs)(w, b);
               });
        QTest::newRow("thumbs down")
            << Scene::conversation << int(QAccessible::Button) << u"Плохой ответ"_qs
            << Check([toast](A11yWindow& w, Browser& b) {
                   toast(u"Спасибо за оценку"_qs)(w, b);
                   // The size must be exactly 1: one press sends one rating.
                   QTRY_COMPARE(w.fx.chats->feedback.size(), 1);
               });
        QTest::newRow("sign in") << Scene::settings << int(QAccessible::Button) << u"Войти"_qs
                                 << Check([opens, route](A11yWindow& w, Browser& b) {
                                        // Signing in has two effects, and both are checked: the
                                        // login page opens in the browser, and the settings card
                                        // goes, leaving the main route on top.
                                        opens("/login")(w, b);
                                        route(MainRoute::kName)(w, b);
                                    });
        QTest::newRow("terms") << Scene::settings << int(QAccessible::Button)
                               << u"Условия использования"_qs << opens("/tos");
        QTest::newRow("support") << Scene::settings << int(QAccessible::Button)
                                 << u"Написать в поддержку"_qs << opens("/contacts");
        // The path is a single slash, not empty, so the address must be written with its trailing
        // slash: QUrl reports an empty path without one.
        QTest::newRow("website") << Scene::settings << int(QAccessible::Button) << u"Сайт Кавекс"_qs
                                 << opens("/");
        QTest::newRow("settings close") << Scene::settings << int(QAccessible::Button)
                                        << u"Закрыть"_qs << route(MainRoute::kName);
        QTest::newRow("rename cancel")
            << Scene::dialog << int(QAccessible::Button) << u"Отмена"_qs << route(MainRoute::kName);
        QTest::newRow("rename save")
            << Scene::dialog << int(QAccessible::Button) << u"Сохранить"_qs
            << Check([route](A11yWindow& w, Browser& b) {
                   route(MainRoute::kName)(w, b);
                   // The title was not edited, and saving sends it all the same. The fake notes a
                   // rename as id=title.
                   QTRY_COMPARE(w.fx.chats->renamed, QStringList{u"c1=Площадь круга"_qs});
               });
    }

    void everyControlIsNamedAndPressable() {
        QFETCH(Scene, scene);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(Check, effect);
        A11yWindow window(scene);
        // The constructor's checks return only from the constructor. Without this stop the row
        // would go on in a window whose scene was never reached.
        if (QTest::currentTestFailed()) {
            return;
        }
        QAccessibleInterface* control = window.named(QAccessible::Role(role), name);
        QVERIFY2(control != nullptr, qPrintable(name));
        // A control that can be pressed but takes no focus would be out of reach for someone
        // moving from control to control, so both are asked for.
        QVERIFY(control->state().focusable);
        QAccessibleActionInterface* actions = control->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Only the window is passed on: the press may have closed the page that held the control,
        // so its interface must not be used from here on.
        effect(window, _browser);
    }

    void dialogsAreAnnouncedByTheirTitle_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        // Rows carry the route's name and not the route, since some routes take a chat and others
        // nothing. The test builds the one that matches.
        QTest::newRow("settings") << QString::fromUtf16(MacosSettingsModalRoute::kName)
                                  << u"Настройки"_qs;
        QTest::newRow("rename") << QString::fromUtf16(RenameChatDialogRoute::kName)
                                << u"Переименовать чат"_qs;
        QTest::newRow("remove") << QString::fromUtf16(RemoveChatDialogRoute::kName)
                                << u"Удалить чат?"_qs;
        QTest::newRow("log out") << QString::fromUtf16(LogOutDialogRoute::kName)
                                 << u"Хотите выйти?"_qs;
    }

    void dialogsAreAnnouncedByTheirTitle() {
        QFETCH(QString, route);
        QFETCH(QString, title);
        A11yWindow window(Scene::empty);
        const ChatInfo chat = window.fx.chats->chats.first();
        if (route == QString::fromUtf16(MacosSettingsModalRoute::kName)) {
            window.landing().push(MacosSettingsModalRoute());
        } else if (route == QString::fromUtf16(RenameChatDialogRoute::kName)) {
            window.landing().push(RenameChatDialogRoute({chat}));
        } else if (route == QString::fromUtf16(RemoveChatDialogRoute::kName)) {
            window.landing().push(RemoveChatDialogRoute({chat}));
        } else {
            // Any name not matched above ends here, so a new row needs a branch of its own or it
            // will open the log-out dialog.
            window.landing().push(LogOutDialogRoute());
        }
        QTRY_VERIFY(window.named(QAccessible::Dialog, title) != nullptr);
        // The reader meets the dialog first: the focus is inside it.
        QAccessibleInterface* dialog = window.named(QAccessible::Dialog, title);
        // A widget is not its own ancestor, so the focus has to be on something inside the dialog.
        // With no focus widget at all the check is false and is tried again.
        QTRY_VERIFY(
            qobject_cast<QWidget*>(dialog->object())->isAncestorOf(QApplication::focusWidget()));
    }

    void theSettingsCardIsNamedAfterThePageItShows() {
        // With an email in the profile, the settings show an account entry named after the
        // address.
        A11yWindow window(Scene::empty, u"anna@example.org"_qs);
        window.landing().push(MacosSettingsModalRoute());
        QAccessibleInterface* account = nullptr;
        // The inner parentheses mark an intended assignment: each attempt searches again, and the
        // interface found last stays in account for the press.
        QTRY_VERIFY((account = window.named(QAccessible::Button, u"anna@example.org"_qs)));
        account->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(window.named(QAccessible::Dialog, u"Аккаунт"_qs) != nullptr);
        // The title has to be replaced, not joined by a second one: no dialog may be left under
        // the old name.
        QVERIFY(window.named(QAccessible::Dialog, u"Настройки"_qs) == nullptr);
    }

    void theDrawerToggleTellsWhetherTheDrawerIsOpen() {
        A11yWindow window(Scene::empty);
        QAccessibleInterface* toggle = window.named(QAccessible::Button, u"Боковая панель"_qs);
        QVERIFY(toggle != nullptr);
        QVERIFY(toggle->state().expandable);
        // expanded and collapsed are separate bits of the state, so nothing stops both or neither
        // from being set. Each is checked on its own.
        QVERIFY(toggle->state().expanded && !toggle->state().collapsed);
        QCOMPARE(toggle->text(QAccessible::Description), u"Открыта"_qs);
        // Fully transparent while the drawer is open, the title bar's new-chat button is not
        // offered: only the drawer's own is.
        int newChats = 0;
        // The comparison adds 1 for each match. The role is left out on purpose of the count:
        // anything offered under this name would be read out, whatever it is.
        for (QAccessibleInterface* iface : window.offered()) {
            newChats += iface->text(QAccessible::Name) == u"Новый чат"_qs;
        }
        QCOMPARE(newChats, 1);
        toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(toggle->state().collapsed && !toggle->state().expanded);
        // Bridges that pass no expanded/collapsed change on still carry the description's.
        QCOMPARE(toggle->text(QAccessible::Description), u"Закрыта"_qs);
    }

    void aToastIsAnAlert_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("error") << true << u"Что-то пошло не так"_qs;
        QTest::newRow("confirmation") << false << u"Сообщение скопировано"_qs;
    }

    void aToastIsAnAlert() {
        QFETCH(bool, error);
        QFETCH(QString, message);
        A11yWindow window(Scene::empty);
        // Nothing has this name yet, so an alert found later must come from the call below.
        QVERIFY(window.named(QAccessible::AlertMessage, message) == nullptr);
        if (error) {
            showErrorFeedbackPopup(message);
        } else {
            showFeedbackPopup(message);
        }
        QTRY_VERIFY(window.named(QAccessible::AlertMessage, message) != nullptr);
        // Role and name are the same for both kinds of toast; only the description tells an error
        // from a confirmation, for which it is empty.
        QCOMPARE(window.named(QAccessible::AlertMessage, message)->text(QAccessible::Description),
                 error ? u"Ошибка"_qs : QString());
    }

    void hiddenControlsAreNotOffered() {
        A11yWindow window(Scene::empty);
        // One snapshot serves all the questions below, as nothing changes the window between them.
        const QList<QAccessibleInterface*> offered = window.offered();
        const auto offers = [&offered](const QString& name) {
            for (QAccessibleInterface* iface : offered) {
                if (iface->text(QAccessible::Name) == name) {
                    return true;
                }
            }
            return false;
        };
        // Chats exist: "nothing found" is not on screen; no picture: nothing to remove.
        QVERIFY(window.app->findChild<HistoryList*>()->emptyLabel()->isHidden());
        QVERIFY(!offers(u"Ничего не найдено."_qs));
        QVERIFY(!offers(u"Удалить изображение"_qs));
        QVERIFY(!offers(u"Быстрые вопросы"_qs));
        // These two must be found. Without them an empty tree would pass the three checks above.
        QVERIFY(offers(u"Ваш вопрос"_qs));
        QVERIFY(offers(u"Площадь круга"_qs));
    }

    void theSearchFieldsClearButtonIsNamed() {
        A11yWindow window(Scene::empty);
        // The text comes first because an empty field has nothing to clear; the button is then
        // waited for, as it may take a moment to appear.
        window.app->findChild<HistoryList*>()->searchField()->setText(u"круг"_qs);
        QAccessibleInterface* clear = nullptr;
        QTRY_VERIFY((clear = window.named(QAccessible::Button, u"Очистить поиск"_qs)));
        clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(window.app->findChild<HistoryList*>()->searchField()->text().isEmpty());
    }

    void theKeyboardWalksTheHistoryInItsOrder() {
        A11yWindow window(Scene::empty);
        HistoryList* history = window.app->findChild<HistoryList*>();
        // Rows made after everything else still follow the search field, newest first.
        history->setChats(
            window.fx.chats->chats +
            QList<ChatInfo>{chatAt(u"c3"_qs, u"Новый"_qs, u"2024-03-16T08:00:00Z"_qs)});
        // Rows are made anew for the longer list, and Tab passes over widgets that are not
        // visible, so the walk waits for the last row to show.
        QTRY_VERIFY(history->items().constLast()->isVisible());
        window.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.app.get()));
        history->searchField()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), history->searchField());
        QStringList reached;
        for (int i = 0; i < 3; ++i) {
            // Each key goes to whatever has the focus at that moment, since the Tab before has
            // moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->accessibleName();
        }
        // The dates run 16, 15 and 14 March, so c3 comes first although it was added to the list
        // last.
        QCOMPARE(reached, (QStringList{u"Новый"_qs, u"Площадь круга"_qs, u"Код на C++"_qs}));
        // Up and down walk the rows too, over the date headings.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Площадь круга"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Новый"_qs);
        // From the top row one step down is c1, and Return opens it, which brings its question and
        // answer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(window.read<ChatCubit>().state().messages.size(), 2);
    }

    void theHistoryRowsMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The modifiers travel as an int beside the key, so one test body serves both ways of
        // opening the menu.
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("shift f10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theHistoryRowsMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        A11yWindow window(Scene::empty);
        ChatItem* row = window.app->findChild<HistoryList*>()->items().first();
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = nullptr;
        // The menu is a popup with a window of its own, so it is found through the application and
        // not among the window's children.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        // The first entry is active as soon as the menu opens; otherwise Down would land on it and
        // Return would rename, not remove.
        QCOMPARE(menu->activeAction()->text(), u"Переименовать"_qs);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), u"Удалить"_qs);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(window.topRoute(), QString::fromUtf16(RemoveChatDialogRoute::kName));
    }

    void theHistoryRowsMenuIsAnAction() {
        A11yWindow window(Scene::empty);
        QAccessibleInterface* row = window.named(QAccessible::ListItem, u"Площадь круга"_qs);
        QVERIFY(row != nullptr);
        QVERIFY(row->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
        // The menu is opened through the row's second action, without a key or a pointer, for
        // readers that list a control's actions.
        row->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        // Takes the active entry without sending a key. The route that follows shows which one it
        // was: the first, renaming.
        menu->activeAction()->trigger();
        QTRY_COMPARE(window.topRoute(), QString::fromUtf16(RenameChatDialogRoute::kName));
    }

    void theKeyboardWalksTheSettingsCard() {
        A11yWindow window(Scene::settings);
        // The card takes the focus; Tab walks its entries in the order they are shown.
        // The offscreen platform drops the window's activation while this scene settles.
        window.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.app.get()));
        // The page itself gets the focus, so the first Tab enters the card from its beginning.
        window.landing().topPage()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QStringList reached;
        // Eight presses are more than the four entries need, which leaves room for other stops in
        // between. The names are therefore looked up in the list, not compared one by one.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->accessibleName();
        }
        for (const QString& entry : {u"Войти"_qs, u"Условия использования"_qs,
                                     u"Написать в поддержку"_qs, u"Сайт Кавекс"_qs}) {
            QVERIFY2(reached.contains(entry), qPrintable(reached.join(u", "_qs)));
        }
        QVERIFY(reached.indexOf(u"Войти"_qs) < reached.indexOf(u"Условия использования"_qs));
        // Ends because the checks above have already met this entry while tabbing, so the walk is
        // bound to come by it again.
        while (QApplication::focusWidget()->accessibleName() != u"Сайт Кавекс"_qs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        auto* item = qobject_cast<SettingsItem*>(QApplication::focusWidget());
        QVERIFY(item != nullptr);
        // The ring stands around the entry, clear of its face.
        const QList<FocusRingOverlay*> rings = window.app->findChildren<FocusRingOverlay*>();
        // mapTo() puts the entry into the coordinates of the ring's parent, the same ones
        // geometry() uses. contains() would accept a ring of exactly the entry's size, so the
        // inequality asks for a margin on at least one side.
        QVERIFY(std::any_of(rings.begin(), rings.end(), [item](const FocusRingOverlay* ring) {
            const QRect around(item->mapTo(ring->parentWidget(), QPoint()), item->size());
            return ring->showsRing() && ring->geometry().contains(around) &&
                   ring->geometry() != around;
        }));
        // Space has to work the entry just as the accessible press does; the opened path proves
        // which entry it was.
        QTest::keyClick(item, Qt::Key_Space);
        QTRY_COMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened[0].path(), u"/"_qs);
    }

    void tabReachesTheControlsPaintedInAnAnswer() {
        A11yWindow window(Scene::conversation);
        MessageListView* list = window.list();
        list->setFocus(Qt::OtherFocusReason);
        // From the list, Tab goes through its controls in reading order, then on.
        QStringList reached;
        // These controls are painted and are not widgets, so the list keeps the real focus
        // throughout and takes every key, while its own pair of message index and ordinal moves
        // on.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(list, Qt::Key_Tab);
            QVERIFY(list->hasFocus());
            const auto [index, ordinal] = list->focusedControl();
            // An index of -1 would mean that no control has the focus, and it must not be used to
            // look one up below.
            QVERIFY(index >= 0);
            reached << list->controls(index)[ordinal].name;
            // The interface is fetched by the same index and ordinal, so the reader's focus is
            // checked against the list's own.
            QAccessibleInterface* control = AccessibleListControl::get(list, index, ordinal);
            QVERIFY(control->state().focused);
        }
        QCOMPARE(reached, (QStringList{u"Копировать код"_qs, u"Копировать ответ"_qs,
                                       u"Копировать как Markdown"_qs, u"Плохой ответ"_qs}));
        // The focus is on the last of four controls, ordinal 3. Two steps back make it ordinal 1,
        // the answer's copy button, so Return puts the whole answer on the clipboard.
        QTest::keyClick(list, Qt::Key_Backtab);
        QTest::keyClick(list, Qt::Key_Backtab);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(QApplication::clipboard()->text(), answerWithFormulaAndCode());
        // From ordinal 1 two Tabs reach the last control, and the third leaves the list, which
        // must then forget its focused control.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(list, Qt::Key_Tab);
        }
        QVERIFY(!list->hasFocus());
        QCOMPARE(list->focusedControl().first, -1);
    }

    // Tab follows the screen from top to bottom: the conversation, then the model pill and
    // the composer below it, whatever was made first.
    void tabGoesFromTheConversationToTheComposer() {
        A11yWindow window(Scene::conversation);
        // Lists the widgets that Tab would reach after from. Qt's focus chain is a ring that also
        // holds widgets Tab skips, so each is filtered, and the walk ends on coming back to from
        // or at 40 stops.
        const auto tabStops = [&window](QWidget* from) {
            QList<QWidget*> stops;
            for (QWidget* w = from->nextInFocusChain(); w != from && stops.size() < 40;
                 w = w->nextInFocusChain()) {
                // A widget with a focus proxy only hands the focus on; the proxy stands in the
                // chain itself and would be counted twice.
                if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window.app.get()) &&
                    w->isEnabled() && w->focusProxy() == nullptr) {
                    stops << w;
                }
            }
            return stops;
        };
        auto* composer = window.app->findChild<UserChatInput*>();
        QVERIFY(composer != nullptr);
        const QList<QWidget*> afterList = tabStops(window.list());
        QVERIFY(!afterList.isEmpty());
        QVERIFY2(afterList.first() == window.switcher() ||
                     composer->isAncestorOf(afterList.first()),
                 qPrintable(afterList.first()->accessibleName()));
        const QList<QWidget*> afterComposer = tabStops(composer->findChild<InputField*>());
        QVERIFY(!afterComposer.isEmpty());
        // On a ring the list comes round again after the composer, and that is fine if it comes
        // late. With 10 stops its index must be 6 or more, so it is reached by wrapping round and
        // not right after the composer.
        QVERIFY(!afterComposer.contains(window.list()) ||
                afterComposer.indexOf(window.list()) > afterComposer.size() / 2);
    }

    void theModelPanelWorksFromTheKeyboard() {
        A11yWindow window(Scene::empty);
        GptModelSwitcher* pill = window.switcher();
        pill->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pill, Qt::Key_Return);
        QVERIFY(pill->isPanelShown());
        // Opening the panel by key moves the focus into it, onto the first item and not onto the
        // selected model b.
        QWidget* first = QApplication::focusWidget();
        QCOMPARE(first->accessibleName(), u"Модель А"_qs);
        QTest::keyClick(first, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Модель Б"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), u"Модель А"_qs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Escape closes the panel without a choice and gives the focus back to the pill, so the
        // next key has somewhere to go.
        QVERIFY(!pill->isPanelShown());
        QCOMPARE(QApplication::focusWidget(), pill);
        QTest::keyClick(pill, Qt::Key_Space);
        QTRY_VERIFY(pill->isPanelShown());
        // The reopened panel starts at its first item again, so Return picks a in place of b.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!pill->isPanelShown());
        QCOMPARE(QApplication::focusWidget(), pill);
        QTRY_COMPARE(window.read<GptModelsCubit>().state().selected->id, u"a"_qs);
    }

    void anAttachedPictureOffersItsRemovalAndTheQuickPrompts() {
        A11yWindow window(Scene::empty);
        const auto offers = [&window](QAccessible::Role role, const QString& name) {
            return window.named(role, name) != nullptr;
        };
        const QString prompt = ChatCubit::quickPrompts().first();
        // Without a picture the prompt is not offered, so finding it later is the picture's doing.
        QVERIFY(!offers(QAccessible::Button, prompt));
        window.read<ChatCubit>().saveImage(encodedImage({8, 8}), u"a.png"_qs);
        QTRY_VERIFY(offers(QAccessible::Button, u"Удалить изображение"_qs));
        // Searched without a wait: once the removal button is offered, the prompts must be there
        // as well.
        QAccessibleInterface* chip = window.named(QAccessible::Button, prompt);
        QVERIFY(chip != nullptr);
        QVERIFY(chip->state().focusable);
        chip->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!window.read<ChatCubit>().state().messages.isEmpty());
        // The prompt is sent at once as a message of its own, without a stop in the input field.
        // The removal button then goes, as the composer no longer holds the picture.
        QCOMPARE(window.read<ChatCubit>().state().messages.first().message, prompt);
        QTRY_VERIFY(!offers(QAccessible::Button, u"Удалить изображение"_qs));
    }

    void theImageViewerIsADialogThatPressingCloses() {
        A11yWindow window(Scene::empty);
        Message message;
        message.fromUser = true;
        message.image = ImageModel{encodedImage({40, 30}), u"a.png"_qs};
        // A guarded pointer, because closing may delete the viewer: it then turns null, where a
        // plain pointer would dangle in the last check. Either outcome, deleted or hidden, counts
        // as closed.
        QPointer<ImageViewerDialog> viewer = ImageViewerDialog::open(window.app.get(), message);
        QAccessibleInterface* dialog = nullptr;
        QTRY_VERIFY((dialog = window.named(QAccessible::Dialog, u"Просмотр изображения"_qs)));
        dialog->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(viewer.isNull() || !viewer->isVisible());
    }

    void theDrawerToggleWorksFromTheKeyboard() {
        A11yWindow window(Scene::empty);
        auto* toggle = window.app->findChild<DrawerToggle*>();
        // The reason is given as Tab so that the focus counts as coming from the keyboard, which
        // the ring check below depends on.
        toggle->setFocus(Qt::TabFocusReason);
        QVERIFY(toggle->showsFocusRing());
        QTest::keyClick(toggle, Qt::Key_Return);
        QTRY_VERIFY(!window.read<MacosDrawerCubit>().state().isOpen);
        // The cubit and the widget each hold the state; once the cubit has changed, the toggle
        // must already agree with it.
        QVERIFY(!toggle->isExpanded());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
