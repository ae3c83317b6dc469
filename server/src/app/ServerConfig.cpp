// SPDX-License-Identifier: MIT
#include "app/ServerConfig.h"

#include "http/TrustedProxies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <optional>

namespace kavex::server {

namespace {

constexpr qint64 kMaxSettingsFile = 4 << 20;
constexpr int kMaxPoolSize = 256;
constexpr int kMaxSocketThreads = 64;
constexpr int kMaxShutdownGraceMs = 3600 * 1000;
constexpr qsizetype kMaxInstanceName = 64;

const char* const kDemoIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<rect x="2" y="2" width="20" height="20" rx="6" fill="#8A8F98"/>)"
    R"(<path d="M8 7h4.5a5 5 0 0 1 0 10H8z" fill="none" stroke="#FFFFFF" stroke-width="2"/>)"
    R"(</svg>)";

ModelConfig demoModel() {
    ModelConfig model;
    model.id = QStringLiteral("kavex-demo");
    model.title = QStringLiteral("Демо (не ИИ)");
    model.svg = QString::fromLatin1(kDemoIcon);
    model.stars = 0;
    model.take = 0;
    model.description =
        QStringLiteral("Демонстрация, а не ИИ: сервер отвечает заготовленным текстом, чтобы "
                       "показать, как приложение отображает ответы.");
    model.image = true;
    model.provider = QStringLiteral("demo");
    model.upstreamModel = model.id;
    return model;
}

QString xdgFolder(const QProcessEnvironment& environment, const char* variable,
                  const char* fallback) {
    const QString set = environment.value(QString::fromLatin1(variable));
    if (!set.isEmpty() && QDir::isAbsolutePath(set)) {
        return set;
    }
    return environment.value(QStringLiteral("HOME"), QDir::homePath()) + u'/' +
           QString::fromLatin1(fallback);
}

int intFrom(const QString& text, const char* name, int minimum, int maximum) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        throw ConfigError(QStringLiteral("%1 must be a whole number from %2 to %3")
                              .arg(QLatin1String(name))
                              .arg(minimum)
                              .arg(maximum)
                              .toStdString());
    }
    return value;
}

QString requireString(const QJsonObject& object, const char* key, const QString& where) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty()) {
        throw ConfigError(QStringLiteral("%1: \"%2\" must be a non-empty text")
                              .arg(where, QLatin1String(key))
                              .toStdString());
    }
    return value.toString();
}

// The list of non-empty texts under key, nothing when the key is absent; what names what
// the texts are, for the error.
std::optional<QStringList> textListFrom(const QJsonObject& json, const char* key,
                                        const char* what) {
    if (!json.contains(QLatin1String(key))) {
        return std::nullopt;
    }
    const QString error =
        QStringLiteral("\"%1\" must be a list of %2").arg(QLatin1String(key), QLatin1String(what));
    const QJsonValue list = json.value(QLatin1String(key));
    if (!list.isArray()) {
        throw ConfigError(error.toStdString());
    }
    QStringList texts;
    for (const QJsonValue& text : list.toArray()) {
        if (!text.isString() || text.toString().isEmpty()) {
            throw ConfigError(error.toStdString());
        }
        texts.append(text.toString());
    }
    return texts;
}

ModelConfig modelFrom(const QJsonObject& json, const QDir& base, int index) {
    const QString where = QStringLiteral("models[%1]").arg(index);
    ModelConfig model;
    model.id = requireString(json, "id", where);
    model.title = requireString(json, "title", where);
    model.provider = requireString(json, "provider", where);
    if (json.value(QLatin1String("svg")).isString()) {
        model.svg = json.value(QLatin1String("svg")).toString();
    } else if (json.value(QLatin1String("svgFile")).isString()) {
        QFile file(base.filePath(json.value(QLatin1String("svgFile")).toString()));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSettingsFile) {
            throw ConfigError((where + QStringLiteral(": cannot read svgFile")).toStdString());
        }
        model.svg = QString::fromUtf8(file.readAll());
    } else {
        model.svg = QString::fromLatin1(kDemoIcon);
    }
    model.stars = json.value(QLatin1String("stars")).toDouble(0);
    model.take = json.value(QLatin1String("take")).toInt(0);
    if (json.value(QLatin1String("description")).isString()) {
        model.description = json.value(QLatin1String("description")).toString();
    }
    model.image = json.value(QLatin1String("image")).toBool(false);
    model.deprecated = json.value(QLatin1String("deprecated")).toBool(false);
    model.upstreamModel = json.value(QLatin1String("upstreamModel")).toString(model.id);
    return model;
}

ProviderConfig providerFrom(const QString& name, const QJsonObject& json,
                            const QProcessEnvironment& environment) {
    ProviderConfig provider;
    provider.name = name;
    provider.type = json.value(QLatin1String("type")).toString(name);
    provider.baseUrl = json.value(QLatin1String("baseUrl")).toString();
    provider.apiKey = json.value(QLatin1String("apiKey")).toString();
    const QString keyVariable = json.value(QLatin1String("apiKeyEnv")).toString();
    if (provider.apiKey.isEmpty() && !keyVariable.isEmpty()) {
        provider.apiKey = environment.value(keyVariable);
    }
    provider.connectTimeoutMs =
        json.value(QLatin1String("connectTimeoutMs")).toInt(provider.connectTimeoutMs);
    provider.idleTimeoutMs =
        json.value(QLatin1String("idleTimeoutMs")).toInt(provider.idleTimeoutMs);
    provider.maxTokens = json.value(QLatin1String("maxTokens")).toInt(0);
    return provider;
}

} // namespace

QJsonObject ModelConfig::toJson() const {
    // QJsonObject sorts its keys; the client reads them by name.
    QJsonObject json;
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("svg"), svg);
    json.insert(QStringLiteral("stars"), stars);
    json.insert(QStringLiteral("take"), take);
    json.insert(QStringLiteral("description"),
                description ? QJsonValue(*description) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("image"), image);
    json.insert(QStringLiteral("deprecated"), deprecated);
    return json;
}

int ServerConfig::effectiveSocketThreads() const {
    if (socketThreads > 0) {
        return socketThreads;
    }
    return std::clamp(QThread::idealThreadCount(), 1, kMaxDefaultSocketThreads);
}

const ModelConfig* ServerConfig::model(const QString& id) const {
    for (const ModelConfig& model : models) {
        if (model.id == id) {
            return &model;
        }
    }
    return nullptr;
}

void ServerConfig::parseListen(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        throw ConfigError("--listen must be HOST:PORT, for example 127.0.0.1:8765");
    }
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    QHostAddress parsed;
    if (host == QLatin1String("localhost")) {
        parsed = QHostAddress::LocalHost;
    } else if (!parsed.setAddress(host)) {
        throw ConfigError("--listen needs a numeric host address or localhost");
    }
    address = parsed;
    port = quint16(intFrom(text.mid(colon + 1), "the port", 0, 65535));
}

ServerConfig ServerConfig::fromEnvironment(const QProcessEnvironment& environment) {
    ServerConfig config;
    config.models.append(demoModel());
    config.providers.insert(QStringLiteral("demo"),
                            {QStringLiteral("demo"), QStringLiteral("demo"), {}, {}});
    config.dataDir = environment.value(QStringLiteral("KAVEX_SERVER_DATA_DIR"),
                                       xdgFolder(environment, "XDG_DATA_HOME", ".local/share") +
                                           QStringLiteral("/kavex-server"));

    QString settings = environment.value(QStringLiteral("KAVEX_SERVER_CONFIG"));
    if (settings.isEmpty()) {
        const QString standard = xdgFolder(environment, "XDG_CONFIG_HOME", ".config") +
                                 QStringLiteral("/kavex-server/settings.json");
        if (QFileInfo::exists(standard)) {
            settings = standard;
        }
    }
    if (!settings.isEmpty()) {
        config.applyFile(settings);
    }

    if (const QString listen = environment.value(QStringLiteral("KAVEX_SERVER_LISTEN"));
        !listen.isEmpty()) {
        parseListen(listen, config.listenAddress, config.port);
    }
    config.database = environment.value(QStringLiteral("KAVEX_SERVER_DATABASE"), config.database);
    config.publicOrigin =
        environment.value(QStringLiteral("KAVEX_SERVER_PUBLIC_ORIGIN"), config.publicOrigin);
    if (const QString delay = environment.value(QStringLiteral("KAVEX_SERVER_DEMO_DELAY_MS"));
        !delay.isEmpty()) {
        config.demoDelayMs = intFrom(delay, "KAVEX_SERVER_DEMO_DELAY_MS", 0, 60000);
    }
    config.instanceName =
        environment.value(QStringLiteral("KAVEX_SERVER_INSTANCE"), config.instanceName);
    if (const QString pool = environment.value(QStringLiteral("KAVEX_SERVER_DB_POOL_SIZE"));
        !pool.isEmpty()) {
        config.databasePoolSize = intFrom(pool, "KAVEX_SERVER_DB_POOL_SIZE", 1, kMaxPoolSize);
    }
    if (const QString proxies = environment.value(QStringLiteral("KAVEX_SERVER_TRUSTED_PROXIES"));
        !proxies.isEmpty()) {
        config.trustedProxies = proxies.split(u',', Qt::SkipEmptyParts);
    }
    if (const QString threads = environment.value(QStringLiteral("KAVEX_SERVER_SOCKET_THREADS"));
        !threads.isEmpty()) {
        config.socketThreads =
            intFrom(threads, "KAVEX_SERVER_SOCKET_THREADS", 0, kMaxSocketThreads);
    }
    if (const QString grace = environment.value(QStringLiteral("KAVEX_SERVER_SHUTDOWN_GRACE_MS"));
        !grace.isEmpty()) {
        config.shutdownGraceMs =
            intFrom(grace, "KAVEX_SERVER_SHUTDOWN_GRACE_MS", 0, kMaxShutdownGraceMs);
    }
    const QString openAiUrl = environment.value(QStringLiteral("KAVEX_SERVER_OPENAI_BASE_URL"));
    const QString openAiKey = environment.value(QStringLiteral("KAVEX_SERVER_OPENAI_API_KEY"));
    if (!openAiUrl.isEmpty() || !openAiKey.isEmpty()) {
        ProviderConfig& provider = config.providers[QStringLiteral("openai")];
        provider.name = QStringLiteral("openai");
        provider.type = QStringLiteral("openai");
        if (!openAiUrl.isEmpty()) {
            provider.baseUrl = openAiUrl;
        }
        if (!openAiKey.isEmpty()) {
            provider.apiKey = openAiKey;
        }
    }
    return config;
}

void ServerConfig::applyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ConfigError(("cannot read the settings file " + path).toStdString());
    }
    if (file.size() > kMaxSettingsFile) {
        throw ConfigError("the settings file is larger than 4 MiB");
    }
    applySettings(file.readAll(), QFileInfo(path).absolutePath());
}

void ServerConfig::applySettings(const QByteArray& text, const QString& basePath) {
    if (text.size() > kMaxSettingsFile) {
        throw ConfigError("the settings file is larger than 4 MiB");
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (!document.isObject()) {
        throw ConfigError(
            ("the settings file is not a JSON object: " + parseError.errorString()).toStdString());
    }
    const QJsonObject json = document.object();
    const QDir base(basePath);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    if (json.contains(QLatin1String("listen"))) {
        parseListen(json.value(QLatin1String("listen")).toString(), listenAddress, port);
    }
    database = json.value(QLatin1String("database")).toString(database);
    dataDir = json.value(QLatin1String("dataDir")).toString(dataDir);
    publicOrigin = json.value(QLatin1String("publicOrigin")).toString(publicOrigin);
    demoDelayMs = json.value(QLatin1String("demoDelayMs")).toInt(demoDelayMs);
    contactFormShowIn = json.value(QLatin1String("contactFormShowIn")).toInt(contactFormShowIn);
    supportEmail = json.value(QLatin1String("supportEmail")).toString(supportEmail);
    maxQuestionsPerConnection =
        json.value(QLatin1String("maxQuestionsPerConnection")).toInt(maxQuestionsPerConnection);
    maxRunningAnswers = json.value(QLatin1String("maxRunningAnswers")).toInt(maxRunningAnswers);
    instanceName = json.value(QLatin1String("instanceName")).toString(instanceName);
    const auto limit = [&json](const char* key, int& value, int minimum, int maximum) {
        const QJsonValue given = json.value(QLatin1String(key));
        if (given.isUndefined()) {
            return;
        }
        const double number = given.toDouble(-1e300);
        if (!given.isDouble() || number < minimum || number > maximum || number != int(number)) {
            throw ConfigError(QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                                  .arg(QLatin1String(key))
                                  .arg(minimum)
                                  .arg(maximum)
                                  .toStdString());
        }
        value = int(number);
    };
    constexpr int kMany = 1 << 30;
    int socketPayload = int(maxSocketPayload);
    limit("maxSocketPayload", socketPayload, 0, kMany);
    maxSocketPayload = socketPayload;
    limit("answerSaveIntervalMs", answerSaveIntervalMs, 10, 60000);
    limit("maxConnections", maxConnections, 1, kMany);
    limit("maxConnectionsPerAddress", maxConnectionsPerAddress, 1, kMany);
    limit("requestTimeoutMs", requestTimeoutMs, 100, 3600000);
    limit("listenBacklog", listenBacklog, 0, kMany);
    limit("unknownIdBudget", unknownIdBudget, 1, kMany);
    limit("unknownIdWindowSeconds", unknownIdWindowSeconds, 1, 86400);
    limit("unknownIdCoolingSeconds", unknownIdCoolingSeconds, 1, 86400);
    limit("signInFreeFailures", signInFreeFailures, 1, 1000);
    limit("signInBaseDelaySeconds", signInBaseDelaySeconds, 1, 3600);
    limit("signInMaxDelaySeconds", signInMaxDelaySeconds, 1, 86400);
    limit("passwordIterations", passwordIterations, 1000, 100000000);
    limit("passwordQueueLimit", passwordQueueLimit, 1, 100000);
    limit("databasePoolSize", databasePoolSize, 1, kMaxPoolSize);
    limit("socketThreads", socketThreads, 0, kMaxSocketThreads);
    limit("shutdownGraceMs", shutdownGraceMs, 0, kMaxShutdownGraceMs);
    if (const auto origins = textListFrom(json, "allowedOrigins", "origins")) {
        allowedOrigins = *origins;
    }
    if (const auto proxies = textListFrom(json, "trustedProxies", "addresses or subnets")) {
        trustedProxies = *proxies;
    }

    const QJsonObject providerList = json.value(QLatin1String("providers")).toObject();
    for (auto it = providerList.begin(); it != providerList.end(); ++it) {
        providers.insert(it.key(), providerFrom(it.key(), it.value().toObject(), environment));
    }
    if (json.contains(QLatin1String("models"))) {
        const QJsonValue list = json.value(QLatin1String("models"));
        if (!list.isArray()) {
            throw ConfigError("\"models\" must be a list");
        }
        models.clear();
        int index = 0;
        for (const QJsonValue& entry : list.toArray()) {
            models.append(modelFrom(entry.toObject(), base, index++));
        }
    }
}

void ServerConfig::validate() const {
    if (models.isEmpty()) {
        throw ConfigError("no models are configured");
    }
    QStringList seen;
    for (const ModelConfig& model : models) {
        if (seen.contains(model.id)) {
            throw ConfigError(("model id repeated: " + model.id).toStdString());
        }
        seen.append(model.id);
        const auto provider = providers.constFind(model.provider);
        if (provider == providers.constEnd()) {
            throw ConfigError(("model " + model.id + " names an unknown provider " + model.provider)
                                  .toStdString());
        }
        if (provider->type == QLatin1String("openai") && provider->baseUrl.isEmpty()) {
            throw ConfigError(("provider " + provider->name + " needs a baseUrl").toStdString());
        }
        if (provider->type != QLatin1String("openai") && provider->type != QLatin1String("demo")) {
            throw ConfigError(
                ("provider " + provider->name + " has an unknown type " + provider->type)
                    .toStdString());
        }
    }
    if (maxQuestionsPerConnection < 1 || maxRunningAnswers < 1) {
        throw ConfigError("the answer limits must be at least 1");
    }
    if (databasePoolSize < 1 || databasePoolSize > kMaxPoolSize) {
        throw ConfigError("databasePoolSize must be from 1 to 256");
    }
    if (shutdownGraceMs < 0 || shutdownGraceMs > kMaxShutdownGraceMs) {
        throw ConfigError("shutdownGraceMs must be from 0 to 3600000");
    }
    try {
        (void)TrustedProxies::parse(trustedProxies);
    } catch (const std::invalid_argument& bad) {
        throw ConfigError(std::string("trustedProxies: not an address or subnet: ") + bad.what());
    }
    // The name goes into every log line as it is: only plain characters.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9._:-]*$"));
    if (instanceName.size() > kMaxInstanceName || !plainName.match(instanceName).hasMatch()) {
        throw ConfigError("instanceName must be up to 64 letters, digits, '.', '_', ':' or '-'");
    }
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: kavex-server [options]\n"
        "The Kavex backend: REST, the streaming answer channel and the sign-in website.\n"
        "\n"
        "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8765)\n"
        "  --database sqlite:PATH | postgresql://user:password@host:port/name\n"
        "                         storage (default: SQLite in the data directory)\n"
        "  --config FILE          settings file (JSON: models, providers, limits)\n"
        "  --help                 this text\n"
        "\n"
        "Environment: KAVEX_SERVER_LISTEN, KAVEX_SERVER_DATABASE, KAVEX_SERVER_CONFIG,\n"
        "KAVEX_SERVER_DATA_DIR, KAVEX_SERVER_PUBLIC_ORIGIN, KAVEX_SERVER_DEMO_DELAY_MS\n"
        "(pause between demo fragments, 0 for full speed), KAVEX_SERVER_OPENAI_BASE_URL,\n"
        "KAVEX_SERVER_OPENAI_API_KEY, KAVEX_SERVER_INSTANCE (the name in the log),\n"
        "KAVEX_SERVER_DB_POOL_SIZE (database connections of this instance),\n"
        "KAVEX_SERVER_SOCKET_THREADS (threads for the answer channel, 0: one per core),\n"
        "KAVEX_SERVER_SHUTDOWN_GRACE_MS (how long answers may finish after SIGTERM),\n"
        "KAVEX_SERVER_TRUSTED_PROXIES (balancers whose X-Forwarded-For is believed,\n"
        "comma-separated addresses or subnets).\n"
        "The command line overrides the environment, which overrides the settings file.\n");
}

std::optional<ServerConfig> configFromCommandLine(const QStringList& arguments,
                                                  const QProcessEnvironment& environment) {
    QProcessEnvironment effective = environment;
    QString listen;
    QString database;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return std::nullopt;
        }
        QString name = argument;
        QString value;
        if (const qsizetype equals = argument.indexOf(u'='); equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments.at(++i);
        } else {
            throw ConfigError((argument + " needs a value; see --help").toStdString());
        }
        if (name == QLatin1String("--listen")) {
            listen = value;
        } else if (name == QLatin1String("--database")) {
            database = value;
        } else if (name == QLatin1String("--config")) {
            effective.insert(QStringLiteral("KAVEX_SERVER_CONFIG"), value);
        } else {
            throw ConfigError(("unknown option " + name + "; see --help").toStdString());
        }
    }
    ServerConfig config = ServerConfig::fromEnvironment(effective);
    if (!listen.isEmpty()) {
        ServerConfig::parseListen(listen, config.listenAddress, config.port);
    }
    if (!database.isEmpty()) {
        config.database = database;
    }
    if (config.database.isEmpty()) {
        config.database =
            QStringLiteral("sqlite:") + config.dataDir + QStringLiteral("/kavex.sqlite");
    }
    config.validate();
    return config;
}

} // namespace kavex::server
