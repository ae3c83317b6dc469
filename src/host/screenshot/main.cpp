// SPDX-License-Identifier: MIT
// kavex-screenshot: the Kavex window walked through its main states by the screenshot
// tour, each written as a PNG. A tool for looking at the window without a display; the
// shipping Kavex does not carry the tour.
#include "KavexApplication.h"
#include "LaunchArguments.h"
#include "MainWindow.h"
#include "ScreenshotTour.h"
#include "core/ServiceRegistry.h"
#include "main/AppEntry.h"
#include "main/PreAppScreen.h"
#include "main/RegisterModule.h"
#include "platform/deeplink/DeepLinkListener.h"
#include "presentation/shared/AppLogo.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/style/AppTextStyles.h"

#include <QProcessEnvironment>

#include <cstdio>

using namespace kavex;

// Starts the application's window as a command-line tool and runs the screenshot tour in it. Fonts
// are registered before the window is built, and the tour starts only after the pre-app screen
// reports ready and the launch links have been delivered. The exit code is 0 when every step
// succeeded, 1 when startup or a step failed, and 2 when no output folder was given.
int main(int argc, char** argv) {
    KavexApplication app(argc, argv);
    const LaunchArguments launch = LaunchArguments::parse(app.arguments());
    if (launch.screenshotDirectory.isEmpty()) {
        std::fprintf(stderr, "usage: kavex-screenshot --screenshot DIR [--screenshot-theme "
                             "light|dark] [--screenshot-sign-in LINK]\n");
        return 2;
    }

    registerBundledFonts();
    useAppFamilyForApplicationFont();
    MainWindow window;
    window.setWindowIcon(AppLogo::windowIcon());

    ServiceRegistry& registry = ServiceRegistry::instance();
    PreAppScreen* screen =
        appMain(window, registry, QProcessEnvironment::systemEnvironment(), RegisterModule());
    // The window owns the tour, and being declared after the application it is destroyed before
    // it.
    auto* tour = new ScreenshotTour(window, registry, launch.screenshotDirectory,
                                    launch.screenshotSignIn, &window);
    tour->setDark(launch.screenshotDark);
    // Connected before the tour can start, because start() may emit finished at once when the
    // folder cannot be created.
    QObject::connect(tour, &ScreenshotTour::finished, &app,
                     [](int failures) { QCoreApplication::exit(failures == 0 ? 0 : 1); });
    // Capturing launch by reference works because main stays in exec() while this can run.
    QObject::connect(screen, &PreAppScreen::ready, &window, [&window, &launch, tour] {
        window.show();
        for (const QString& link : launch.links) {
            DeepLinkListener::shared().receive(link);
        }
        tour->start();
    });
    QObject::connect(screen, &PreAppScreen::failed, &window, [](const QString& reason) {
        std::fprintf(stderr, "kavex-screenshot: %s\n", qPrintable(reason));
        QCoreApplication::exit(1);
    });
    return app.exec();
}
