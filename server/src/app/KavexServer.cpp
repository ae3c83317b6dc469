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
#include "storage/StorageWorker.h"
#include "web/WebSite.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include <socketio/Server.h>

namespace kavex::server {

namespace {

// Headers beyond the request line and a little slack for the form or JSON body limit.
constexpr qint64 kHeaderAllowance = 64 * 1024;

// A HEAD answer carries the GET answer's status and headers, without its body.
QHttpServerResponse withoutBody(QHttpServerResponse&& response) {
    QHttpServerResponse head(response.mimeType(), QByteArray(), response.statusCode());
    // The rebuilt response starts with only the mime type and status, so a header that a GET
    // handler sets must be listed here, or HEAD answers lose it.
    for (const char* name : {"Cache-Control", "Content-Security-Policy", "X-Frame-Options",
                             "Referrer-Policy", "Set-Cookie", "Location", "Retry-After"}) {
        // headers() returns every value of a name, so several Set-Cookie lines are all carried
        // over.
        for (const QByteArray& value : response.headers(name)) {
            head.addHeader(QByteArray(name), value);
        }
    }
    return head;
}

// Each call builds a fresh set, so every QueryService owns its providers and none is shared
// between threads. Any type other than "openai" becomes the demo provider.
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
    // The services hold references to the sockets, the storage worker and the guards, so they go
    // first, while all of those and the socket threads still exist.
    _deleteQueries();
    close();
    // What the answers wrote last is committed, and its replies reach the connection
    // threads before those stop.
    if (_storage) {
        _storage->flush();
    }
    if (_sockets) {
        _sockets->stopThreads();
    }
    // Left to the member order, _sockets would be destroyed before _storage. Resetting here ends
    // the worker while the sockets object still exists.
    _storage.reset();
}

int KavexServer::runningAnswers() const {
    return _runningAnswers.load();
}

void KavexServer::_startQueries() {
    const int threads = _sockets->threadCount();
    // Without socket threads there is still one service, created directly on the calling thread.
    // Otherwise slot i belongs to thread i, and each thread fills only its own slot.
    _queries.assign(size_t(std::max(threads, 1)), nullptr);
    if (threads == 0) {
        _queries[0] = new QueryService(*_sockets, *_storage, _config, makeProviders(_config),
                                       *_guards, _runningAnswers);
    } else {
        // Built on its own thread, so that its timers and network access live there.
        _sockets->runOnEachThread([this](int index) {
            _queries[size_t(index)] =
                new QueryService(*_sockets, *_storage, _config, makeProviders(_config), *_guards,
                                 _runningAnswers, _sockets->threadHome(index));
        });
    }
    for (QueryService* service : _queries) {
        // idle may be emitted on a socket thread. The queued connection with this as context runs
        // the lambda on this object's thread, where _draining and _drained are used.
        connect(
            service, &QueryService::idle, this,
            [this] {
                // One idle service says nothing about the others. All of them share one counter,
                // so the drain ends only when it has reached zero.
                if (_draining && runningAnswers() == 0) {
                    _finishDrain();
                }
            },
            Qt::QueuedConnection);
    }
}

void KavexServer::_onEachQueryService(const std::function<void(QueryService&)>& job) {
    if (_queries.empty()) {
        return;
    }
    if (_sockets->threadCount() == 0) {
        job(*_queries.front());
        return;
    }
    // job is captured by reference, which relies on this call returning only after every thread
    // has run it.
    _sockets->runOnEachThread([this, &job](int index) { job(*_queries[size_t(index)]); });
}

void KavexServer::_deleteQueries() {
    if (_queries.empty()) {
        return;
    }
    if (_sockets->threadCount() == 0) {
        delete _queries.front();
    } else {
        // Each service is deleted on the thread it lives on, because its timers and network
        // objects must not be destroyed from another one.
        _sockets->runOnEachThread([this](int index) { delete _queries[size_t(index)]; });
    }
    // The empty list turns later calls of this method and of _onEachQueryService() into no-ops.
    _queries.clear();
}

int KavexServer::openConnections() const {
    return _tcp ? _tcp->openConnections() : 0;
}

void KavexServer::start() {
    _repository = openRepository(_config.database);
    // Port 0 lets the system choose, and the choice is unknown until listen(), so the process id
    // stands in. A host named alpha gives alpha:8765 or alpha:pid4242. The name is stored in
    // _config because the storage worker needs it too.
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
    // Recovery runs before any service exists, so a newly begun answer cannot be mistaken for one
    // that was cut off. This first pass takes the instance's own pairs whatever their age.
    RecoveredAnswers recovered =
        recoverInterruptedAnswers(*_repository, _repository->unfinishedPairsOfThisInstance());
    // The second pass goes by age. With a shared database at 12:00 the cutoff is 11:00, so a pair
    // begun at 11:30 by another instance is left alone; with SQLite the cutoff is the present
    // moment.
    const RecoveredAnswers old = recoverInterruptedAnswers(*_repository, cutoff);
    recovered.restored += old.restored;
    recovered.discarded += old.discarded;

    _guards = std::make_unique<Guards>(_config, *_repository);

    _storage = std::make_unique<StorageWorker>(_config.database, _config.instanceName);

    sio::ServerOptions socketOptions;
    socketOptions.maxPayload = _config.socketPayloadLimit();
    const int socketThreads = _config.effectiveSocketThreads();
    socketOptions.threads = socketThreads;
    _sockets = std::make_unique<sio::Server>(_http, socketOptions);
    // Needs _sockets, _storage and _guards, which the services receive by reference.
    _startQueries();

    ConnectionLimits limits;
    // The budget covers head and body together: a JSON limit of 1,000,000 bytes allows 1,065,536
    // for the whole request.
    limits.maxRequestBytes = _config.maxJsonBody + kHeaderAllowance;
    limits.maxConnections = _config.maxConnections;
    limits.maxConnectionsPerAddress = _config.maxConnectionsPerAddress;
    limits.requestTimeoutMs = _config.requestTimeoutMs;
    limits.socketPath = socketOptions.path + u'/';
    limits.allowedOrigins = _config.allowedOrigins;
    limits.trustedProxies = TrustedProxies::parse(_config.trustedProxies);
    _tcp = new BoundedTcpServer(limits, this);
    // The backlog takes effect in listen(), so it has to be set before it. Zero or a negative
    // setting selects the system's value.
    _tcp->setListenBacklogSize(_config.listenBacklog > 0 ? _config.listenBacklog
                                                         : BoundedTcpServer::systemBacklog());
    if (!_tcp->listen(_config.listenAddress, _config.port)) {
        throw ConfigError(("cannot listen on the address: " + _tcp->errorString()).toStdString());
    }
    // QHttpServer expects a server that is already listening, so this follows listen().
    _http.bind(_tcp);
    _sockets->setTransportLookup([this](const QWebSocket& webSocket) {
        return _tcp->takeUpgraded(webSocket.peerAddress(), webSocket.peerPort());
    });
    // With port 0 configured, only the listener knows the real port.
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
    // The HEAD rebuild comes first: X-Content-Type-Options is not among the headers withoutBody()
    // copies and would be lost if it were set earlier. no-store is only the default for handlers
    // that chose no caching.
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
        // An unknown path is settled before the method is looked at, so OPTIONS on it gets 404 as
        // well. A known path answers OPTIONS with 204 and other unrouted methods with 405, both
        // naming the permitted methods in Allow.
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
               {QStringLiteral("socketThreads"), socketThreads},
               {QStringLiteral("restoredPairs"), recovered.restored},
               {QStringLiteral("discardedPairs"), recovered.discarded}});
}

void KavexServer::drain(int graceMs) {
    if (_draining) {
        return;
    }
    // Set before the counter is read below, since the idle handler ignores everything until this
    // is true.
    _draining = true;
    if (_health) {
        _health->setDraining();
    }
    if (_tcp) {
        _tcp->close();
    }
    if (runningAnswers() == 0 || _queries.empty()) {
        // Queued even when nothing is running, so drained() is never emitted from inside drain()
        // itself.
        QMetaObject::invokeMethod(this, &KavexServer::_finishDrain, Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(graceMs, this, [this] {
        // If the answers ended within the grace period, _drained is already set and the timer does
        // nothing.
        if (!_drained) {
            log::warning(QStringLiteral("server.grace-over"),
                         {{QStringLiteral("answers"), runningAnswers()}});
            stop();
            _finishDrain();
        }
    });
}

// Reached from the queued call, an idle signal or the grace timer, whichever comes first; _drained
// lets the signal out once. It is set before the emit, so a slot that leads back here finds the
// work done.
void KavexServer::_finishDrain() {
    if (!_drained) {
        // Everything the answers wrote is committed before anyone hears of the end.
        if (_storage) {
            _storage->flush();
        }
        _drained = true;
        emit drained();
    }
}

void KavexServer::stop() {
    if (_tcp) {
        _tcp->close();
    }
    _onEachQueryService([](QueryService& service) { service.stopAll(); });
}

// The destructor calls this again after any earlier call, and the null checks cover a server that
// was never started.
void KavexServer::close() {
    if (_sockets) {
        _sockets->disconnectAll();
    }
    if (_repository) {
        _repository->close();
    }
}

} // namespace kavex::server
