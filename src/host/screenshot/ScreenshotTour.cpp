// SPDX-License-Identifier: MIT
#include "ScreenshotTour.h"

#include "ScreenshotScenes.h"
#include "core/ServiceRegistry.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/chat/FindBar.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/dialogs/ImageViewerDialog.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/SettingsAccountPage.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/page/settings/SettingsShortcutsPage.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppThemeBuilder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kavex {

using namespace screenshot_scenes;

namespace {

// Plays a scripted list of steps against the live window and saves a grab of it after the steps
// that name a file. The constructor queues the steps, with the account part added only when there
// is a sign-in link, and start() sets the chain going. _next takes a step off the list and runs
// its preparation, then either waits a fixed time or lets _awaitReady poll for a condition, and
// _finishStep takes the picture and calls _next again. Steps build on the window state left by
// earlier ones, so their order matters. Failures add up without stopping the run and are reported
// by finished() at the end.
const QString kSearchText = QStringLiteral("план");

// Gives null while there is no provider, so callers test the result before they use it.
template <class T>
T* read(ServiceRegistry& registry) {
    ControllerProvider* provider = controllers(registry);
    return provider != nullptr ? &provider->read<T>() : nullptr;
}

// The settings card's first page, once the profile and the configuration are in.
SettingsPage* readySettings(const QWidget& window) {
    SettingsPage* page = shown<SettingsPage>(window);
    // A page that is still busy counts as missing, so a ready test built on this keeps polling
    // until it has loaded.
    return page != nullptr && !page->isBusy() ? page : nullptr;
}

// Keys as the user presses them, to whatever has the focus.
void pressKeys(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The window itself gets the key when no widget has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
}

void tapAccountEntry(const QWidget& window) {
    if (SettingsPage* page = readySettings(window)) {
        page->accountButton()->tap();
    }
}

} // namespace

ScreenshotTour::ScreenshotTour(QWidget& window, ServiceRegistry& registry, const QString& directory,
                               QString signInLink, QObject* parent)
    : QObject(parent)
    , _window(window)
    , _registry(registry)
    , _directory(directory)
    , _signInLink(std::move(signInLink)) {
    // The steps run long after the constructor has returned. Capturing r refers to the registry
    // itself, not to a local copy, so the registry must outlive the tour.
    ServiceRegistry& r = _registry;
    // The numbers in the file names do not give the order of the run: pictures 18 to 20 are taken
    // before 11 to 17.
    _steps = {
        {[] {}, QStringLiteral("01-hello-drawer-open.png")},
        {[&r] { toggleDrawer(r); }, QStringLiteral("02-hello-drawer-closed.png")},
        {[&r] {
             // Opens the drawer again after the step before closed it.
             toggleDrawer(r);
             showFeedbackPopup(QStringLiteral("Сообщение скопировано"));
         },
         QStringLiteral("03-toast.png")},
        {[] {
             // Takes the first toast away so that only the error is left for this picture.
             dismissToast();
             showErrorFeedbackPopup();
         },
         QStringLiteral("04-error-toast.png")},
        {[&r] {
             dismissToast();
             activeStack(r)->push(LogOutDialogRoute());
         },
         QStringLiteral("05-dialog.png")},
        {[&r] {
             // Removes the dialog of the step before, so that the settings card does not open on
             // top of it.
             popTop(r);
             activeStack(r)->push(MacosSettingsModalRoute());
         },
         QStringLiteral("06-settings.png")},
        {[this, &r] {
             popTop(r);
             _window.resize(700, 500);
         },
         QStringLiteral("07-narrow-window.png")},
        // A streamed answer from the server's demo model: Markdown, code, formulas, a table.
        {[this, &r] {
             _window.resize(1100, 760);
             // The answer is given a fixed six seconds instead of a ready test, and the result of
             // sendMessage is dropped.
             if (auto* chat = read<ChatCubit>(r)) {
                 (void)chat->sendMessage(
                     QStringLiteral("Покажи, как ты отвечаешь: формулы, код и таблицу"));
             }
         },
         QStringLiteral("08-streamed-answer.png"), kAnswerWaitMs},
        // Ctrl+A in the conversation: the selection runs across the question and the answer.
        {[this] {
             if (MessageListView* list = shown<MessageListView>(_window)) {
                 list->setFocus();
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
                 QCoreApplication::sendEvent(list, &press);
             }
         },
         QStringLiteral("09-selection.png")},
        {[this] {
             if (auto* pill = _window.findChild<GptModelSwitcher*>()) {
                 pill->toggle();
             }
         },
         QStringLiteral("10-model-panel.png")},
        // An answer as models write it: formulas next to punctuation, \[ \] blocks,
        // chemistry and a wide formula scrolled in its own box.
        {[this] {
             // Closes the panel that the step before opened with the same toggle.
             if (auto* pill = _window.findChild<GptModelSwitcher*>()) {
                 pill->toggle();
             }
             _window.resize(900, 760);
             showModelStyleAnswer(_window);
         },
         QStringLiteral("18-model-style-answer.png")},
        // Ctrl+F over that answer: every match of a formula's TeX marked, the current one
        // stronger; then the settings card's page of shortcuts, opened with Ctrl+,.
        {[this] {
             pressKeys(_window, Qt::Key_F, Qt::ControlModifier);
             // The bar can be looked up straight away, because sendEvent returns only after the
             // key has been handled.
             if (auto* bar = shown<FindBar>(_window)) {
                 bar->field()->setText(QStringLiteral("frac"));
                 bar->next();
             }
         },
         QStringLiteral("19-find-bar.png")},
        {[this] {
             // This step takes no picture. It only waits until the settings page has loaded, since
             // the next step needs that page to find its stack.
             pressKeys(_window, Qt::Key_Escape, Qt::NoModifier);
             pressKeys(_window, Qt::Key_Comma, Qt::ControlModifier);
         },
         {},
         kSettleMs,
         [this] { return readySettings(_window) != nullptr; }},
        {[this] {
             if (SettingsPage* page = readySettings(_window)) {
                 // The shortcuts page goes on the stack that holds the settings page, which is
                 // found from the page and not through the router.
                 RouteStack::of(page)->push(SettingsShortcutsRoute());
             }
         },
         QStringLiteral("20-shortcuts.png"), kSettleMs,
         [this] { return shown<SettingsShortcutsPage>(_window) != nullptr; }},
        {[&r] { activeStack(r)->popUntil(QStringLiteral("main")); }, {}},
    };
    // The last step above goes back to the main route, so the account steps start from there.
    if (!_signInLink.isEmpty()) {
        _addAccountSteps();
    }
}

// URL handlers are set for the whole process and point at this object, so they must be removed
// before it goes away. The condition matches the one in start().
ScreenshotTour::~ScreenshotTour() {
    if (!_signInLink.isEmpty()) {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
}

void ScreenshotTour::_addAccountSteps() {
    ServiceRegistry& r = _registry;
    QWidget& w = _window;
    // Passes once the account is signed in, its history is loaded and the open conversation is
    // part of that history. It is polled, so any part still missing means "not yet".
    const auto signedInChats = [&r] {
        const UserCubit* user = read<UserCubit>(r);
        const HistoryCubit* history = read<HistoryCubit>(r);
        const ChatCubit* chat = read<ChatCubit>(r);
        // The order matters: the pointers are tested before they are used, and the user info is
        // read only once the user is authenticated.
        if (user == nullptr || history == nullptr || chat == nullptr || !user->authenticated() ||
            !user->state().userInfo->email || !history->state().isLoaded ||
            !chat->state().selectedChat) {
            return false;
        }
        // The conversation of this run has moved into the account, beside its older chats.
        const QList<ChatInfo>& chats = history->state().chats;
        const QString open = chat->state().selectedChat->id;
        // The open chat alone is not enough. One chat in the list keeps the test waiting, while
        // three chats with the open one among them pass, so the account needs at least one older
        // chat or the step times out.
        return chats.size() > 1 && std::any_of(chats.cbegin(), chats.cend(),
                                               [&](const auto& c) { return c.id == open; });
    };
    _steps += {
        {[&r] {
             closeModelSwitcherOverlay();
             activeStack(r)->push(MacosSettingsModalRoute());
         },
         {},
         kSettleMs,
         [&w] { return readySettings(w) != nullptr; }},
        // "Войти": the sign-in page opens in the browser, which is the tour here.
        {[&w] { tapAccountEntry(w); }, {}, kSettleMs, [this] { return !_browsed.isEmpty(); }},
        // The browser's answer: the desktop hands the account's link to the app.
        {[this, &r] {
             // The step before waits until a page was asked for, so the link normally arrives
             // after the app has opened the sign-in page. A timeout there still leads here.
             DeepLinkListener::shared().receive(_signInLink);
             // Signing in may leave the drawer open or closed, so it is opened by state and not
             // toggled.
             openDrawer(r);
         },
         QStringLiteral("11-history-drawer.png"), kSettleMs, signedInChats},
        {[&w] {
             if (auto* drawer = shown<MacosDrawerWidget>(w)) {
                 drawer->historyList()->searchField()->setFocus();
                 drawer->historyList()->searchField()->setText(kSearchText);
             }
         },
         QStringLiteral("12-history-search.png")},
        {[&w, &r] {
             if (auto* drawer = shown<MacosDrawerWidget>(w)) {
                 // Empties the search so that the filter does not carry over into the next
                 // pictures.
                 drawer->historyList()->searchField()->clear();
             }
             // The selected chat is optional, so it is tested before it is dereferenced for the
             // dialog.
             if (auto* chat = read<ChatCubit>(r); chat != nullptr && chat->state().selectedChat) {
                 activeStack(r)->push(RenameChatDialogRoute({*chat->state().selectedChat}));
             }
         },
         QStringLiteral("13-rename-dialog.png")},
        // A question with a picture attached; its bubble shows the picture above the text.
        {[&r] {
             popTop(r);
             if (auto* chat = read<ChatCubit>(r)) {
                 // The picture is saved before the message is sent, so that it goes out with this
                 // question.
                 chat->saveImage(demoPicture(), QStringLiteral("схема.png"));
                 (void)chat->sendMessage(QStringLiteral("Что показано на этой схеме?"));
             }
         },
         {},
         kSettleMs,
         [&r] {
             // Waits for the answer, not just for the sending: the test fails while the chat is in
             // progress and while the question is still the last message.
             const ChatCubit* chat = read<ChatCubit>(r);
             return chat != nullptr && !chat->state().inProgress &&
                    !chat->state().messages.isEmpty() && !chat->state().messages.last().fromUser;
         }},
        {[&w] { revealLastPicture(w); }, QStringLiteral("14-picture-question.png")},
        {[&w] { clickLastPicture(w); }, QStringLiteral("15-image-viewer.png"), kSettleMs,
         [&w] {
             // A visible viewer is not enough, because its picture may still be loading.
             const ImageViewerDialog* viewer = shown<ImageViewerDialog>(w);
             return viewer != nullptr && viewer->status() == ImageViewerDialog::Status::ready;
         }},
        {[&w, &r] {
             if (ImageViewerDialog* viewer = shown<ImageViewerDialog>(w)) {
                 // Escape goes straight to the viewer, whichever widget has the focus, and the
                 // settings card is opened after it.
                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                 QCoreApplication::sendEvent(viewer, &escape);
             }
             activeStack(r)->push(MacosSettingsModalRoute());
         },
         QStringLiteral("16-settings-signed-in.png"), kSettleMs,
         [&w] {
             // A loaded page must also show the arrow on its account button before the picture is
             // taken.
             const SettingsPage* page = readySettings(w);
             return page != nullptr && page->accountButton()->showsArrow();
         }},
        {[&w] { tapAccountEntry(w); }, QStringLiteral("17-account.png"), kSettleMs,
         [&w] { return shown<SettingsAccountPage>(w) != nullptr; }},
    };
}

void ScreenshotTour::start() {
    // Switches animations off and does not switch them back on when the tour ends.
    animations::setEnabled(false);
    // Creates the folder itself along with any missing parents, and succeeds when it already
    // exists.
    if (!_directory.mkpath(QStringLiteral("."))) {
        qCritical().noquote() << "Screenshots: cannot create" << _directory.path();
        // Counts every queued step as failed, even those without a picture. The signal is sent
        // before start() returns, so receivers must be connected beforehand.
        emit finished(int(_steps.size()));
        return;
    }
    if (!_signInLink.isEmpty()) {
        // The handler is looked up by name, so _openInBrowser must stay a slot that takes a URL.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "_openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "_openInBrowser");
    }
    // The theme is read only here, so setDark() has to be called before start().
    if (_dark) {
        if (auto* theme = _window.findChild<AppThemeBuilder*>()) {
            theme->manager().setMode(AppThemeMode::dark);
        }
    }
    QTimer::singleShot(kSettleMs, this, &ScreenshotTour::_next);
}

void ScreenshotTour::_openInBrowser(const QUrl& url) {
    // Logs the path alone, which leaves the query out of the log.
    qInfo().noquote() << "Screenshots: the browser would open" << url.path();
    // The sign-in step waits for this list to fill. It is never emptied, so only the first page
    // opened can be awaited this way.
    _browsed << url;
}

void ScreenshotTour::_next() {
    if (_steps.isEmpty()) {
        emit finished(_failures);
        return;
    }
    // The step is taken off the list as a copy, which the timers below copy again because this
    // local is gone when they fire.
    const Step step = _steps.takeFirst();
    step.prepare();
    if (step.ready) {
        _awaitReady(step, 0);
    } else {
        // With the tour as context, a pending timer is dropped when the tour is destroyed.
        QTimer::singleShot(step.waitMs, this, [this, step] { _finishStep(step); });
    }
}

// Tests the condition every 50 ms and still grants the settle time once it holds. A state that
// comes after 120 ms is seen at the 150 ms poll, and its picture is taken about 400 ms later.
void ScreenshotTour::_awaitReady(const Step& step, int waitedMs) {
    if (step.ready()) {
        QTimer::singleShot(step.waitMs, this, [this, step] { _finishStep(step); });
        return;
    }
    // The waited time is a sum of poll intervals and not a clock reading: 300 intervals of 50 ms
    // reach the limit of 15000.
    if (waitedMs >= kReadyTimeoutMs) {
        qCritical().noquote() << "Screenshots: the state for"
                              << (step.fileName.isEmpty() ? QStringLiteral("the next picture")
                                                          : step.fileName)
                              << "did not come within" << kReadyTimeoutMs << "ms";
        ++_failures;
        // The tour goes on after a timeout and still takes the picture, which shows what the
        // window looked like. If saving fails as well, the step counts as two failures.
        _finishStep(step);
        return;
    }
    QTimer::singleShot(kReadyPollMs, this,
                       [this, step, waitedMs] { _awaitReady(step, waitedMs + kReadyPollMs); });
}

void ScreenshotTour::_finishStep(const Step& step) {
    if (!step.fileName.isEmpty()) {
        const QString path = _directory.filePath(step.fileName);
        // grab() renders the widget into a pixmap, so no screen contents are needed, and the
        // file's suffix selects the format.
        if (_window.grab().save(path)) {
            qInfo().noquote() << "Screenshots: wrote" << path;
        } else {
            qCritical().noquote() << "Screenshots: cannot write" << path;
            ++_failures;
        }
    }
    // _next returns to the event loop before another step can finish, so these calls do not nest
    // deeper with each step.
    _next();
}

} // namespace kavex
