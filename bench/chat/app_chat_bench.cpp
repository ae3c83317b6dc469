// SPDX-License-Identifier: MIT
// The whole application with a long chat open: the window as Kavex starts it, signed in to
// an account through its kavex:// link (the bench plays the browser, as the screenshot tour
// does), the account's chat opened from the history drawer with a click. Prints the time
// from the click to the first paint of the whole conversation and the resident memory once
// it has settled, as one JSON object.
//   app_chat_bench LINK PAIRS     (KAVEX_BASE_URL names the server holding the chat)
#include "BenchUtil.h"
#include "MainWindow.h"
#include "ScreenshotScenes.h"
#include "core/ServiceRegistry.h"
#include "main/AppEntry.h"
#include "main/PreAppScreen.h"
#include "main/RegisterModule.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/controllers/ChatCubit.h"
#include "presentation/controllers/HistoryCubit.h"
#include "presentation/controllers/UserCubit.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/history/ChatItem.h"
#include "presentation/page/history/HistoryList.h"
#include "presentation/page/history/MacosDrawerWidget.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/page/settings/AccountButton.h"
#include "presentation/page/settings/SettingsPage.h"
#include "presentation/router/RouteStack.h"
#include "presentation/router/Routes.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/style/AppTextStyles.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace kavex;
using namespace kavex::screenshot_scenes;

namespace {

using kavex::bench::residentKb;

// The steps only advance on a poll tick, so the reported time can run past the real paint by up to
// about one interval.
constexpr int kPollMs = 5;
constexpr int kSettleMs = 1500;
// One budget for the whole run, measured from before the event loop starts, not a fresh allowance
// for each step.
constexpr int kTimeoutMs = 60000;

// Looks the controller up anew on each call and gives null while the registry has no provider, so
// a step can simply retry on the next tick. The pointer is borrowed from the provider.
template <class T>
T* read(ServiceRegistry& registry) {
    ControllerProvider* provider = controllers(registry);
    return provider != nullptr ? &provider->read<T>() : nullptr;
}

} // namespace

// Stands in for the browser that the sign-in opens.
class Browser : public QObject {
    Q_OBJECT
public:
    bool opened = false;
public slots:
    // Called by its name as a string through QDesktopServices, so it has to stay a slot called
    // "open" taking a QUrl; a rename would still compile.
    void open(const QUrl&) { opened = true; }
};

// Counts the paints of the conversation once it holds the whole chat.
class PaintWatch : public QObject {
public:
    using QObject::QObject;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Latches on the first paint event. The filter runs before the viewport handles that
        // event, but the flag is read from a timer tick in the same thread, normally after the
        // painting has returned.
        painted = painted || event->type() == QEvent::Paint;
        return QObject::eventFilter(watched, event);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_chat_bench LINK PAIRS\n");
        return 2;
    }
    const QString link = QString::fromUtf8(argv[1]);
    // Each pair is a question and its answer, so 500 pairs make 1000 list entries.
    const int entries = 2 * std::atoi(argv[2]);
    registerBundledFonts();
    useAppFamilyForApplicationFont();
    MainWindow window;
    ServiceRegistry& registry = ServiceRegistry::instance();
    PreAppScreen* screen =
        appMain(window, registry, QProcessEnvironment::systemEnvironment(), RegisterModule());
    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    PaintWatch watch;
    QElapsedTimer sinceClick;
    QElapsedTimer total;
    total.start();
    int stage = 0;
    double openMs = -1;
    QTimer poll;
    // exit() only asks the event loop to end and then returns, so a caller with more code below
    // has to return by itself.
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "app_chat_bench: %s\n", what);
        QCoreApplication::exit(1);
    };
    QObject::connect(screen, &PreAppScreen::ready, &window, [&] {
        window.show();
        poll.start(kPollMs);
    });
    QObject::connect(screen, &PreAppScreen::failed, &window, [&] { fail("start-up failed"); });
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        // Stops the timer first so that the report is printed once, then shows the values that
        // step 3 waits for.
        if (total.elapsed() > kTimeoutMs) {
            poll.stop();
            std::fprintf(stderr, "app_chat_bench: stuck at step %d\n", stage);
            if (const UserCubit* user = read<UserCubit>(registry)) {
                std::fprintf(stderr, "  signed in %d, history loaded %d, drawer %d\n",
                             int(user->authenticated()),
                             int(read<HistoryCubit>(registry)->state().isLoaded),
                             int(shown<MacosDrawerWidget>(window) != nullptr));
                // Chats in the state are listed apart from the items built for them, which tells a
                // chat missing from the history from one whose item is absent or hidden.
                for (const ChatInfo& chat : read<HistoryCubit>(registry)->state().chats) {
                    std::fprintf(stderr, "  chat %s\n", qPrintable(chat.name));
                }
                for (ChatItem* item : window.findChildren<ChatItem*>()) {
                    std::fprintf(stderr, "  item %s %d\n", qPrintable(item->chat().name),
                                 int(item->isVisible()));
                }
            }
            fail("the chat did not open in time");
            return;
        }
        // A tick performs at most one step; when its condition does not hold yet, the stage stays
        // and the next tick tries again.
        switch (stage) {
        case 0: // the settings card, whose account entry starts the sign-in
            if (RouteStack* stack = activeStack(registry)) {
                stack->push(MacosSettingsModalRoute());
                stage = 1;
            }
            break;
        case 1:
            if (SettingsPage* page = shown<SettingsPage>(window); page && !page->isBusy()) {
                page->accountButton()->tap();
                stage = 2;
            }
            break;
        case 2: // the browser's answer: the desktop hands the link to the app
            if (browser.opened) {
                // The link is handed over only after the application has asked for a browser. The
                // settings card pushed in step 0 is then popped before the drawer is opened.
                DeepLinkListener::shared().receive(link);
                popTop(registry);
                openDrawer(registry);
                stage = 3;
            }
            break;
        case 3: {
            const UserCubit* user = read<UserCubit>(registry);
            const HistoryCubit* history = read<HistoryCubit>(registry);
            const MacosDrawerWidget* drawer = shown<MacosDrawerWidget>(window);
            if (!user || !history || !drawer || !user->authenticated() ||
                !history->state().isLoaded) {
                break;
            }
            for (ChatItem* item : drawer->historyList()->findChildren<ChatItem*>()) {
                // Matched by exact name, so the server's chat must carry this title. With no
                // visible match the stage stays at 3 and the search repeats.
                if (item->isVisible() && item->chat().name == QStringLiteral("Длинный чат")) {
                    // Started before the click because mouseClick delivers its events
                    // synchronously, and the work done in the handlers belongs to the measured
                    // time.
                    sinceClick.start();
                    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
                    stage = 4;
                    break;
                }
            }
            break;
        }
        case 4:
            if (MessageListView* list = shown<MessageListView>(window);
                list && list->count() == entries) {
                // The list may have painted its entries before the filter was there, so update()
                // requests another paint; without it step 5 could wait for one that never comes.
                list->viewport()->installEventFilter(&watch);
                list->viewport()->update();
                stage = 5;
            }
            break;
        case 5:
            if (watch.painted) {
                openMs = double(sinceClick.nsecsElapsed()) / 1e6;
                stage = 6;
                // With polling stopped, the settling shot is scheduled once and the deadline can
                // no longer fire during the wait. The opening time is already stored, so the wait
                // affects only the memory reading.
                poll.stop();
                QTimer::singleShot(kSettleMs, &window, [&] {
                    std::printf("{\"pairs\":%d,\"click_to_painted_chat_ms\":%.1f,"
                                "\"rss_mb\":%.1f}",
                                entries / 2, openMs, double(residentKb()) / 1024);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
            break;
        default:
            break;
        }
    });
    const int status = app.exec();
    // The handlers refer to the local browser object, so they are removed before it goes out of
    // scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    return status;
}

#include "app_chat_bench.moc"
