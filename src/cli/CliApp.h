// SPDX-License-Identifier: MIT
#pragma once

#include "application/env/DeploymentSettings.h"
#include "core/ServiceRegistry.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTextStream>

namespace kavex::cli {

// kavex-cli: the headless front end over the application's registry and use cases,
// sharing its preference store.
class CliApp {
public:
    static constexpr int kInterrupted = 130;

    CliApp(QTextStream& out, QTextStream& err);

    // The whole run for the given arguments (the program name first); the exit status.
    QCoro::Task<int> run(QStringList arguments);

private:
    QCoro::Task<int> _dispatch(const QString& command, const QStringList& arguments);
    QCoro::Task<> _configure();
    QCoro::Task<int> _models();
    QCoro::Task<int> _chats();
    QCoro::Task<int> _show(const QString& chatId);
    QCoro::Task<int> _whoami();
    int _logout();
    int _loginUrl();

    QTextStream& _out;
    QTextStream& _err;
    DeploymentSettings _settings;
    ServiceRegistry _registry{QStringLiteral("prod")};
};

} // namespace kavex::cli
