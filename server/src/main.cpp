// SPDX-License-Identifier: MIT
#include "app/KavexServer.h"
#include "app/Log.h"
#include "storage/StorageError.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the event loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Every client holds a connection open for its answer: allow as many as the system lets us.
void raiseFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// How long the last events of answers get to reach their clients before the exit.
constexpr int kDrainMs = 300;

} // namespace

int main(int argc, char* argv[]) {
    // The GLib event loop keeps socket notifiers in a list, so every write, which arms and
    // disarms its socket's notifier, walked all connections; Qt's own loop hashes them.
    qputenv("QT_NO_GLIB", "1");
#ifdef __GLIBC__
    // Each connection thread would get malloc arenas of its own, whose freed memory the
    // others never reuse; a few shared ones keep the footprint near a single thread's.
    mallopt(M_ARENA_MAX, 4);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavex-server"));

    std::optional<kavex::server::ServerConfig> config;
    try {
        config = kavex::server::configFromCommandLine(QCoreApplication::arguments(),
                                                      QProcessEnvironment::systemEnvironment());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kavex-server: %s\n", error.what());
        return 2;
    }
    if (!config) {
        std::fputs(kavex::server::commandLineHelp().toUtf8().constData(), stdout);
        return 0;
    }

    raiseFileLimit();
    kavex::server::KavexServer server(*config);
    try {
        server.start();
    } catch (const std::exception& error) {
        kavex::server::log::error(QStringLiteral("server.fail"),
                                  {{QStringLiteral("reason"), QString::fromUtf8(error.what())}});
        return 1;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return 1;
    }
    bool stopping = false;
    const auto stopNow = [&] {
        if (stopping) {
            return;
        }
        stopping = true;
        server.stop();
        QTimer::singleShot(kDrainMs, &app, [&] {
            server.close();
            kavex::server::log::info(QStringLiteral("server.stopped"));
            QCoreApplication::quit();
        });
    };
    QObject::connect(&server, &kavex::server::KavexServer::drained, &app, stopNow);
    int signalsSeen = 0;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        // The first signal lets running answers finish; a second one does not wait.
        if (++signalsSeen == 1) {
            kavex::server::log::info(QStringLiteral("server.stopping"),
                                     {{QStringLiteral("answers"), server.runningAnswers()},
                                      {QStringLiteral("graceMs"), config->shutdownGraceMs}});
            server.drain(config->shutdownGraceMs);
        } else {
            stopNow();
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    return QCoreApplication::exec();
}
