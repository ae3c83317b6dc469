// SPDX-License-Identifier: MIT
#pragma once

#include "app/ModelConfig.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>

#include <stdexcept>

namespace kavex::server {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything the server is told: built-in defaults, then the settings file, then the
// KAVEX_SERVER_* environment, then the command line, each overriding the one before.
struct ServerConfig {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 8765;
    QString dataDir;
    // "sqlite:PATH" or "postgresql://…"
    QString database;
    // Where the client reaches us; picture addresses are built on it. Empty: derived from
    // the listening address.
    QString publicOrigin;
    // Pause between fragments of the demo answer; 0 sends at full speed.
    int demoDelayMs = 35;
    int contactFormShowIn = 0;
    QString supportEmail = QStringLiteral("support@kavex.local");
    int maxQuestionsPerConnection = 1;
    int maxRunningAnswers = 5000;
    // Limits of what a client may send.
    qsizetype maxJsonBody = 1 << 20;
    qsizetype maxImageBytes = 10 << 20;
    int maxHistoryPairs = 100;
    qsizetype maxPromptChars = 100000;
    // This instance's name in the log, so that the lines of several instances behind one
    // balancer can be told apart. Empty: the host name and the port.
    QString instanceName;
    // Database connections this instance may hold. Several instances share one
    // PostgreSQL, whose max_connections must cover the sum.
    int databasePoolSize = 4;
    // On SIGTERM: how long running answers may go on before they are stopped.
    int shutdownGraceMs = 30000;
    QList<ModelConfig> models;
    QMap<QString, ProviderConfig> providers;

    [[nodiscard]] const ModelConfig* model(const QString& id) const;

    // Built-in defaults with the environment and the settings file it names applied.
    static ServerConfig fromEnvironment(const QProcessEnvironment& environment);
    // Reads a settings file over this configuration.
    void applyFile(const QString& path);
    // Throws ConfigError when a model names a provider that does not exist, and so on.
    void validate() const;
    static void parseListen(const QString& text, QHostAddress& address, quint16& port);
};

// The --help text of the command line.
[[nodiscard]] QString commandLineHelp();

// Parses the command line over the environment. Returns nullopt for --help.
std::optional<ServerConfig> configFromCommandLine(const QStringList& arguments,
                                                  const QProcessEnvironment& environment);

} // namespace kavex::server
