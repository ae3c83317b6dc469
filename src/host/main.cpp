// SPDX-License-Identifier: MIT
#include "DesktopEntry.h"
#include "KavexApplication.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "StartupPreload.h"
#include "StartupSplash.h"
#include "core/ServiceRegistry.h"
#include "main/AppEntry.h"
#include "main/PreAppScreen.h"
#include "main/RegisterModule.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/style/AppTextStyles.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSplashScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace kavex;

namespace {

// Past the first screen's fade-ins (200 ms), whose frames are the largest passing allocations.
constexpr int kStartUpSettledMs = 500;

// glibc keeps what start-up freed at the top of its heap, megabytes after the fade-ins' frames;
// an app that then sits idle hands them back once.
void releaseStartUpMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// glibc gives each thread that allocates an arena of its own, up to eight per core. The start-up
// threads, Qt's event, bus and network threads each leave one behind, partly resident and
// fragmented by what start-up freed there; sharing one arena among all but the main thread
// keeps the main thread clear of their locks at about 0.2 MB less. A setting in the
// environment is the user's and stays.
void shareHelperThreadsMallocArena() {
#if defined(__GLIBC__)
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) {
        mallopt(M_ARENA_MAX, 2);
    }
#endif
}

void deliverLinks(const QStringList& links) {
    for (const QString& link : links) {
        DeepLinkListener::shared().receive(link);
    }
}

void showStartupFailure(const QString& reason) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Кавекс"),
                    QStringLiteral("Кавекс не может запуститься."), QMessageBox::Ok);
    box.setInformativeText(reason);
    box.exec();
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    shareHelperThreadsMallocArena(); // before the first thread starts
    KavexApplication app(argc, argv);
    const LaunchArguments launch = LaunchArguments::parse(app.arguments());

    if (launch.installDesktopEntry) {
        const QString error = installDesktopEntry(QCoreApplication::applicationFilePath());
        std::fprintf(error.isEmpty() ? stdout : stderr, "%s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("kavex:// is registered")
                                                : QStringLiteral("Kavex: ") + error));
        return error.isEmpty() ? 0 : 1;
    }

    SingleInstance instance(SingleInstance::defaultKey());
    if (instance.handOff(app.arguments().mid(1))) {
        return 0; // the running Kavex took the arguments and comes to the front
    }
    if (!instance.listen()) {
        qWarning("Kavex: cannot take the single-instance name; later launches open their own "
                 "window");
    }

    StartupPreload preload(StartupSplash::logoSize(), StartupSplash::screenRatio());
    MainWindow window;
    std::function<void()> reportSplash;
    if (launch.reportFirstFrame) {
        reportSplash = [&sinceStart] {
            std::printf("first-splash %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
        };
    }
    const QPointer<QSplashScreen> splash = StartupSplash::show(
        std::move(reportSplash), [&preload] { return preload.takeSplashLogo(); });
    // Before the first page is built, so that its first text has the bundled faces.
    preload.waitForFonts();
    useAppFamilyForApplicationFont();

    QObject::connect(&instance, &SingleInstance::argumentsReceived, &window,
                     [&window](const QStringList& arguments) {
                         deliverLinks(
                             LaunchArguments::parse(QStringList{QString()} + arguments).links);
                         window.bringToFront();
                     });
    QObject::connect(&app, &KavexApplication::linkOpened, &window,
                     [](const QString& link) { deliverLinks({link}); });
    QObject::connect(&app, &KavexApplication::reopenRequested, &window, [&window] {
        if (window.isHidden()) {
            window.bringToFront();
        }
    });
    QObject::connect(&window, &MainWindow::firstFramePainted, &window,
                     [] { QTimer::singleShot(kStartUpSettledMs, releaseStartUpMemory); });
    if (launch.reportFirstFrame) {
        QObject::connect(&window, &MainWindow::firstFramePainted, &window, [&sinceStart] {
            std::printf("first-frame %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
        });
    }

    ServiceRegistry& registry = ServiceRegistry::instance();
    PreAppScreen* screen =
        appMain(window, registry, QProcessEnvironment::systemEnvironment(), RegisterModule());
    StartupSplash::closeOnFirstFrame(splash, window);
    QObject::connect(screen, &PreAppScreen::ready, &window, [&] {
        // Before the window is mapped, so that the task bar never shows it without an icon.
        window.setWindowIcon(preload.finish());
        window.show();
        deliverLinks(launch.links);
    });
    QObject::connect(screen, &PreAppScreen::failed, &window, [&](const QString& reason) {
        if (splash) {
            splash->close();
        }
        showStartupFailure(reason);
        QCoreApplication::exit(1);
    });
    const int status = app.exec();
    delete splash; // still up when the app quit before its first screen
    return status;
}
