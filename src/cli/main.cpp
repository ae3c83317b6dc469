// SPDX-License-Identifier: MIT
#include "CliApp.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> runAndQuit(kavex::cli::CliApp& cli, QStringList arguments) {
    const int code = co_await cli.run(std::move(arguments));
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char* argv[]) {
    // Headless: no window system is needed, so no display either.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kavex-cli"));
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        // stderr carries the command's own one-line errors; the library's diagnostics
        // are there on request (QT_LOGGING_RULES="kavex.*=true").
        QLoggingCategory::setFilterRules(QStringLiteral("kavex.*=false"));
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    kavex::cli::CliApp cli(out, err);
    // Started from the event loop so that exit() is never called before exec().
    QTimer::singleShot(0, &app, [&] { (void)runAndQuit(cli, QCoreApplication::arguments()); });
    const int code = QCoreApplication::exec();
    out.flush();
    err.flush();
    return code;
}
