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
    // Threads that serve the Socket.IO connections and their answers; 0: one per core, at
    // most kMaxDefaultSocketThreads; 1: all on the main thread with the HTTP side.
    int socketThreads = 0;
    static constexpr int kMaxDefaultSocketThreads = 16;
    // The number socketThreads stands for on this machine.
    [[nodiscard]] int effectiveSocketThreads() const;
    // On SIGTERM: how long running answers may go on before they are stopped.
    int shutdownGraceMs = 30000;
    // The WebSocket message limit announced as maxPayload; 0: twice the picture limit and
    // the JSON limit, so that a picture a little too large is refused with a message.
    qsizetype maxSocketPayload = 0;
    // How often a growing answer is written down, so that a crash keeps it.
    int answerSaveIntervalMs = 500;
    // Connections: in all, from one address, and how long a request may take to arrive.
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 500;
    int requestTimeoutMs = 30000;
    // Pending connections the system queues for us; 0: the system's maximum.
    int listenBacklog = 0;
    // Lookups of ids that do not exist, per client address, before it must wait.
    int unknownIdBudget = 100;
    int unknownIdWindowSeconds = 600;
    int unknownIdCoolingSeconds = 600;
    // Sign-in failures per address and per account that go without delay; each one after
    // doubles the wait, up to the maximum.
    int signInFreeFailures = 5;
    int signInBaseDelaySeconds = 2;
    int signInMaxDelaySeconds = 3600;
    int passwordIterations = 600000;
    // Password checks queued or running at once; forms beyond are answered "busy".
    int passwordQueueLimit = 64;
    // Web origins whose pages may open the streaming channel, beside our own.
    QStringList allowedOrigins;
    // Balancers in front of this instance (addresses or subnets): connections from them are
    // not capped per address, and the client address they put in X-Forwarded-For is the one
    // the per-address limits count. Empty: every peer is a client.
    QStringList trustedProxies;
    QList<ModelConfig> models;
    QMap<QString, ProviderConfig> providers;

    [[nodiscard]] const ModelConfig* model(const QString& id) const;
    [[nodiscard]] qsizetype socketPayloadLimit() const {
        return maxSocketPayload > 0 ? maxSocketPayload : maxImageBytes * 2 + maxJsonBody;
    }

    // Built-in defaults with the environment and the settings file it names applied.
    static ServerConfig fromEnvironment(const QProcessEnvironment& environment);
    // Reads a settings file over this configuration.
    void applyFile(const QString& path);
    // The settings file's text over this configuration; files it names are found in base.
    void applySettings(const QByteArray& text, const QString& base);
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
