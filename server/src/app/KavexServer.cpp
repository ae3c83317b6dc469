// SPDX-License-Identifier: MIT
#include "app/KavexServer.h"

#include "app/Log.h"
#include "http/BoundedTcpServer.h"
#include "http/HealthCheck.h"
#include "http/RestApi.h"
#include "providers/DemoProvider.h"
#include "providers/OpenAiProvider.h"
#include "query/InterruptedAnswers.h"
#include "query/QueryService.h"
#include "storage/StorageError.h"
#include "web/WebSite.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <socketio/Server.h>

namespace kavex::server {

namespace {

// Headers beyond the request line and a little slack for the form or JSON body limit.
constexpr qint64 kHeaderAllowance = 64 * 1024;

std::map<QString, std::unique_ptr<ModelProvider>> makeProviders(const ServerConfig& config) {
    std::map<QString, std::unique_ptr<ModelProvider>> providers;
    for (const ProviderConfig& provider : config.providers) {
        if (provider.type == QLatin1String("openai")) {
            providers[provider.name] = std::make_unique<OpenAiProvider>(provider);
        } else {
            providers[provider.name] = std::make_unique<DemoProvider>(config.demoDelayMs);
        }
    }
    return providers;
}

QString originFor(const QHostAddress& address, quint16 port) {
    QHostAddress host = address;
    if (host == QHostAddress::Any || host == QHostAddress::AnyIPv4) {
        host = QHostAddress::LocalHost;
    } else if (host == QHostAddress::AnyIPv6) {
        host = QHostAddress::LocalHostIPv6;
    }
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + host.toString() + u']'
                             : host.toString();
    return QStringLiteral("http://%1:%2").arg(name).arg(port);
}

} // namespace

KavexServer::KavexServer(ServerConfig config, QObject* parent)
    : QObject(parent)
    , _config(std::move(config)) {}

KavexServer::~KavexServer() {
    _queries.reset();
    close();
}

int KavexServer::runningAnswers() const {
    return _queries ? _queries->runningAnswers() : 0;
}

void KavexServer::start() {
    _repository = openRepository(_config.database);
    if (_config.instanceName.isEmpty()) {
        // Unique on this machine for as long as the instance runs.
        _config.instanceName =
            QHostInfo::localHostName() + u':' +
            (_config.port != 0 ? QString::number(_config.port)
                               : QStringLiteral("pid%1").arg(QCoreApplication::applicationPid()));
    }
    log::setInstance(_config.instanceName);
    _repository->setInstanceName(_config.instanceName);
    // Pairs begun and never finished were cut off by a crash. Several instances may share
    // a PostgreSQL database, so there only this instance's own and old ones can be told
    // apart from answers running on the others.
    const QDateTime cutoff = _repository->backendName() == QLatin1String("sqlite")
                                 ? QDateTime::currentDateTimeUtc()
                                 : QDateTime::currentDateTimeUtc().addSecs(-3600);
    RecoveredAnswers recovered =
        recoverInterruptedAnswers(*_repository, _repository->unfinishedPairsOfThisInstance());
    const RecoveredAnswers old = recoverInterruptedAnswers(*_repository, cutoff);
    recovered.restored += old.restored;
    recovered.discarded += old.discarded;

    sio::ServerOptions socketOptions;
    socketOptions.maxPayload = _config.socketPayloadLimit();
    _sockets = std::make_unique<sio::Server>(_http, socketOptions);
    _queries =
        std::make_unique<QueryService>(*_sockets, *_repository, _config, makeProviders(_config));

    _tcp = new BoundedTcpServer(_config.maxJsonBody + kHeaderAllowance, this);
    if (!_tcp->listen(_config.listenAddress, _config.port)) {
        throw ConfigError(("cannot listen on the address: " + _tcp->errorString()).toStdString());
    }
    _http.bind(_tcp);
    _port = _tcp->serverPort();
    _origin = _config.publicOrigin.isEmpty() ? originFor(_config.listenAddress, _port)
                                             : _config.publicOrigin;
    while (_origin.endsWith(u'/')) {
        _origin.chop(1);
    }

    _rest = std::make_unique<RestApi>(_http, *_repository, _config, _origin);
    _web = std::make_unique<WebSite>(_http, *_repository, _config,
                                     _origin.startsWith(QLatin1String("https://")));
    _health = std::make_unique<HealthCheck>(_http, *_repository);
    _http.afterRequest([](QHttpServerResponse&& response) {
        response.setHeader("X-Content-Type-Options", "nosniff");
        if (!response.hasHeader("Cache-Control")) {
            response.setHeader("Cache-Control", "no-store");
        }
        return std::move(response);
    });
    _http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        responder.write(QJsonDocument(QJsonObject{
                            {QStringLiteral("error"), QStringLiteral("no such endpoint")}}),
                        {{"X-Content-Type-Options", "nosniff"}},
                        QHttpServerResponder::StatusCode::NotFound);
    });
    log::info(QStringLiteral("server.start"),
              {{QStringLiteral("origin"), _origin},
               {QStringLiteral("storage"), _repository->backendName()},
               {QStringLiteral("models"), int(_config.models.size())},
               {QStringLiteral("databasePool"), _config.databasePoolSize},
               {QStringLiteral("restoredPairs"), recovered.restored},
               {QStringLiteral("discardedPairs"), recovered.discarded}});
}

void KavexServer::drain(int graceMs) {
    if (_draining) {
        return;
    }
    _draining = true;
    if (_health) {
        _health->setDraining();
    }
    if (_tcp) {
        _tcp->close();
    }
    if (runningAnswers() == 0 || !_queries) {
        QMetaObject::invokeMethod(this, &KavexServer::_finishDrain, Qt::QueuedConnection);
        return;
    }
    connect(_queries.get(), &QueryService::idle, this, &KavexServer::_finishDrain);
    QTimer::singleShot(graceMs, this, [this] {
        if (!_drained) {
            log::warning(QStringLiteral("server.grace-over"),
                         {{QStringLiteral("answers"), runningAnswers()}});
            stop();
            _finishDrain();
        }
    });
}

void KavexServer::_finishDrain() {
    if (!_drained) {
        _drained = true;
        emit drained();
    }
}

void KavexServer::stop() {
    if (_tcp) {
        _tcp->close();
    }
    if (_queries) {
        _queries->stopAll();
    }
}

void KavexServer::close() {
    if (_sockets) {
        _sockets->disconnectAll();
    }
    if (_repository) {
        _repository->close();
    }
}

} // namespace kavex::server
