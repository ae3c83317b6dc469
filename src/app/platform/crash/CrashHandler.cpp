// SPDX-License-Identifier: MIT
#include "platform/crash/CrashHandler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace kavex {

namespace {

// Installs handlers for fatal signals that write a small text report and then let the process die
// of the same signal. install() does the work that needs the heap or Qt and leaves its results in
// static buffers; onFatalSignal() reads those and writes through a raw descriptor. The previous
// handlers are saved in the order of this array, for uninstall() to put back. A report holds the
// head, the signal and time lines, then the raw frames.
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

// Prepared at install time: the handler must neither allocate nor format.
char reportPath[4096];
char reportHead[1024];
std::size_t reportHeadLength = 0;
struct sigaction previous[kFatalSignals.size()];
bool installed = false;
alignas(16) char alternateStack[64 * 1024];

// write() may take only part of the data, so the loop goes on from where it stopped. An error ends
// it and leaves the report short.
void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Fills the buffer from its end, because the lowest digit comes out first: 139 puts 9, 3 and 1 at
// indexes 23, 22 and 21, and the three bytes from 21 on are written.
void writeNumber(int fd, long value) {
    char digits[24];
    int at = sizeof(digits);
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also covers the smallest long, whose positive value does not
    // fit in a long.
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && at > 1);
    if (negative) {
        digits[--at] = '-';
    }
    writeAll(fd, digits + at, sizeof(digits) - static_cast<std::size_t>(at));
}

void onFatalSignal(int signal) {
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, reportHead, reportHeadLength);
        writeAll(fd, "signal ", 7);
        writeNumber(fd, signal);
        writeAll(fd, "\ntime ", 6);
        writeNumber(fd, static_cast<long>(::time(nullptr)));
        writeAll(fd, "\nframes\n", 8);
        void* frames[kMaxFrames];
        const int count = ::backtrace(frames, kMaxFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // Die of the same signal, so that the system and any debugger see the real cause.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// One line of the report head; line breaks in the value would start a new key.
QByteArray headLine(const char* key, const QString& value) {
    // With values cut to 200 bytes the head takes at most 14 + 209 + 210 = 433 of its 1024 bytes.
    QByteArray text = value.toUtf8().left(200);
    text.replace('\n', ' ');
    return QByteArray(key) + ' ' + text + '\n';
}

} // namespace

bool CrashHandler::install(const QString& folder, const QString& version, const QString& platform) {
    if (!QDir().mkpath(folder)) {
        return false;
    }
    const QByteArray path = QDir(folder)
                                .filePath(QStringLiteral("%1-%2%3")
                                              .arg(QDateTime::currentMSecsSinceEpoch())
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(QLatin1String(kReportSuffix)))
                                .toLocal8Bit();
    const QByteArray head = QByteArrayLiteral("kavex-crash 1\n") + headLine("version", version) +
                            headLine("platform", platform);
    // A path as long as the buffer is already too long, as the copy below takes its terminating
    // zero along.
    if (path.size() >= qsizetype(sizeof(reportPath)) ||
        head.size() >= qsizetype(sizeof(reportHead))) {
        return false;
    }
    std::memcpy(reportPath, path.constData(), std::size_t(path.size()) + 1);
    std::memcpy(reportHead, head.constData(), std::size_t(head.size()));
    reportHeadLength = std::size_t(head.size());

    // The first call loads the unwinder; inside the handler that could allocate.
    void* warmUp[1];
    (void)::backtrace(warmUp, 1);
    // A stack overflow leaves no stack to run the handler on.
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    (void)::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // SA_ONSTACK is what moves the handler to the alternate stack. SA_RESETHAND restores the
    // default action on entry, so the same signal does not enter the handler twice.
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // Only the first install saves the old handlers. A repeated one would save onFatalSignal
    // itself, and uninstall() could no longer restore what was there before.
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        ::sigaction(kFatalSignals[i], &action, installed ? nullptr : &previous[i]);
    }
    installed = true;
    return true;
}

void CrashHandler::uninstall() {
    if (!installed) {
        return;
    }
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        ::sigaction(kFatalSignals[i], &previous[i], nullptr);
    }
    installed = false;
}

} // namespace kavex
