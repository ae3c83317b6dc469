// SPDX-License-Identifier: MIT
#include "support/FakeBackend.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>

namespace kavex::test {

namespace {

// Runs a loopback HTTP server and a socket server on top of it, both driven by what a test has
// scripted. The constructor wires everything: an HTTP request is recorded, matched to a reply by
// method and path, and written at once or after the reply's delay. On a socket, "/query" goes to
// the scripted handler and "/query/abort" is counted and acknowledged. The port is known once the
// constructor ends, so baseUrl() can be used straight away.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    default:
        return "OTHER";
    }
}

} // namespace

FakeBackend::FakeBackend()
    : _sockets(_http) {
    // No routes are registered here, so the missing handler is what receives the requests.
    _http.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            Request r{methodName(request.method()), request.url().path(QUrl::FullyEncoded),
                      request.query(), request.body(), request.headers()};
            // Recorded before the lookup, so a request that ends in 404 is listed too.
            requests.append(r);
            const auto reply =
                _replies.constFind(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path);
            // The reply function runs now, even for a delayed response; only the writing waits.
            const Response response =
                reply == _replies.cend() ? Response{404, "{}", {}, 0} : (*reply)(r);
            if (response.delayMs <= 0) {
                _write(responder, response);
                return;
            }
            // Dropped unanswered when the server goes first.
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            // The const lambda can still write through the shared pointer, since _write() needs a
            // non-const responder.
            QTimer::singleShot(response.delayMs, &_http,
                               [this, held, response] { _write(*held, response); });
        });
    QObject::connect(&_sockets, &sio::Server::newConnection, [this](sio::ServerSocket* socket) {
        sockets.append(socket);
        socket->on(QStringLiteral("/query"), [this, socket](const sio::Args& args) {
            // The handler is read for each event, so a test may replace it between two queries;
            // without one the query stays unanswered.
            if (_onQuery && !args.empty()) {
                _onQuery(*socket, args.front()[QStringLiteral("body")]);
            }
        });
        socket->on(QStringLiteral("/query/abort"), [this, socket](const sio::Args&) {
            ++aborts;
            socket->emitEvent(QStringLiteral("aborted"));
        });
    });
    // Port 0 lets the system pick a free port, which listen() returns.
    _port = _http.listen(QHostAddress::LocalHost, 0);
}

void FakeBackend::_write(QHttpServerResponder& responder, const Response& response) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", "application/json");
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    for (const auto& [name, value] : response.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeBody(response.body);
    ++answered;
}

QString FakeBackend::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void FakeBackend::on(const QByteArray& method, const QString& path, Reply reply) {
    // A second call with the same method and path replaces the first reply.
    _replies.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(reply));
}

FakeBackend::Response FakeBackend::json(const QByteArray& body, int status,
                                        const QList<QPair<QByteArray, QByteArray>>& headers) {
    return {status, body, headers};
}

void FakeBackend::respond(sio::ServerSocket& socket, const QString& type, const sio::Value& value) {
    socket.emitEvent(QStringLiteral("response"), {sio::Object{{QStringLiteral("type"), type},
                                                              {QStringLiteral("value"), value}}});
}

} // namespace kavex::test
