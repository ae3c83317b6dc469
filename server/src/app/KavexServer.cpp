// SPDX-License-Identifier: MIT
#include "app/KavexServer.h"

#include "app/Log.h"
#include "guard/Guards.h"
#include "http/AllowedMethods.h"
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

// A HEAD answer carries the GET answer's status and headers, without its body.
QHttpServerResponse withoutBody(QHttpServerResponse&& response) {
    QHttpServerResponse head(response.mimeType(), QByteArray(), response.statusCode());
    for (const char* name : {"Cache-Control", "Content-Security-Policy", "X-Frame-Options",
                             "Referrer-Policy", "Set-Cookie", "Location", "Retry-After"}) {
        for (const QByteArray& value : response.headers(name)) {
            head.addHeader(QByteArray(name), value);
        }
    }
    return head;
}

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

int KavexServer::openConnections() const {
    return _tcp ? _tcp->openConnections() : 0;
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

    _guards = std::make_unique<Guards>(_config, *_repository);

    sio::ServerOptions socketOptions;
    socketOptions.maxPayload = _config.socketPayloadLimit();
    _sockets = std::make_unique<sio::Server>(_http, socketOptions);
    _queries = std::make_unique<QueryService>(*_sockets, *_repository, _config,
                                              makeProviders(_config), *_guards);

    ConnectionLimits limits;
    limits.maxRequestBytes = _config.maxJsonBody + kHeaderAllowance;
    limits.maxConnections = _config.maxConnections;
    limits.maxConnectionsPerAddress = _config.maxConnectionsPerAddress;
    limits.requestTimeoutMs = _config.requestTimeoutMs;
    limits.socketPath = socketOptions.path + u'/';
    limits.allowedOrigins = _config.allowedOrigins;
    _tcp = new BoundedTcpServer(limits, this);
    _tcp->setListenBacklogSize(_config.listenBacklog > 0 ? _config.listenBacklog
                                                         : BoundedTcpServer::systemBacklog());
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

    _rest = std::make_unique<RestApi>(_http, *_repository, _config, _origin, *_guards);
    _web = std::make_unique<WebSite>(_http, *_repository, _config,
                                     _origin.startsWith(QLatin1String("https://")), *_guards);
    _health = std::make_unique<HealthCheck>(_http, *_repository);
    _http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        if (request.method() == QHttpServerRequest::Method::Head) {
            response = withoutBody(std::move(response));
        }
        response.setHeader("X-Content-Type-Options", "nosniff");
        if (!response.hasHeader("Cache-Control")) {
            response.setHeader("Cache-Control", "no-store");
        }
        return std::move(response);
    });
    _http.setMissingHandler([](const QHttpServerRequest& request,
                               QHttpServerResponder&& responder) {
        using Status = QHttpServerResponder::StatusCode;
        const QByteArray allowed = http::allowedMethods(request.url().path());
        if (allowed.isEmpty()) {
            responder.write(QJsonDocument(QJsonObject{
                                {QStringLiteral("error"), QStringLiteral("no such endpoint")}}),
                            {{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}},
                            Status::NotFound);
        } else if (request.method() == QHttpServerRequest::Method::Options) {
            // No Access-Control-Allow-* here: another site's page is never let in.
            responder.write({{"Allow", allowed}, {"Cache-Control", "no-store"}}, Status::NoContent);
        } else {
            responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                       QStringLiteral("method not allowed here")}}),
                            {{"Allow", allowed},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Cache-Control", "no-store"}},
                            Status::MethodNotAllowed);
        }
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
