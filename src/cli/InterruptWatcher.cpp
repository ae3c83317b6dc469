// SPDX-License-Identifier: MIT
#include "InterruptWatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kavex::cli {

namespace {

// Carries SIGINT from the handler to the event loop: onSigint() writes to this pipe, the notifier
// wakes _drain(), and that emits interrupted(). The pipe is global because a signal handler gets
// no object, so only one watcher may exist at a time.
int gPipe[2] = {-1, -1};

void onSigint(int) {
    const char byte = 1;
    // Nothing else is safe inside a signal handler.
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}

} // namespace

InterruptWatcher::InterruptWatcher(QObject* parent)
    : QObject(parent) {
    // Without a pipe no handler is installed, and Ctrl+C keeps its previous effect.
    if (::pipe(gPipe) != 0) {
        return;
    }
    ::fcntl(gPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(gPipe[1], F_SETFL, O_NONBLOCK);
    _notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &InterruptWatcher::_drain);
    struct sigaction action = {};
    action.sa_handler = onSigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

// The handler is removed first, so that it cannot write to a closed descriptor.
InterruptWatcher::~InterruptWatcher() {
    ::signal(SIGINT, SIG_DFL);
    delete _notifier;
    _notifier = nullptr;
    for (int& fd : gPipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

void InterruptWatcher::_drain() {
    char buffer[16];
    // Empties the pipe, so several quick presses may give one signal.
    while (::read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    Q_EMIT interrupted();
}

} // namespace kavex::cli
