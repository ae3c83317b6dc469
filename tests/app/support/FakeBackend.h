// SPDX-License-Identifier: MIT
#pragma once

#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrlQuery>

#include <functional>
#include <socketio/Server.h>

namespace kavex::test {

// A backend in the test process on a loopback port: REST replies scripted per test by
// method and path, every request recorded, and the streaming channel's server half with
// a scripted "/query" handler.
class FakeBackend {
public:
    struct Request {
        QByteArray method;
        QString path; // as it went over the wire, percent-encoded
        QUrlQuery query;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        int delayMs = 0; // held back this long after the request, for callers that leave
    };
    using Reply = std::function<Response(const Request&)>;
    using QueryHandler = std::function<void(sio::ServerSocket& socket, const sio::Value& body)>;

    FakeBackend();

    [[nodiscard]] QString baseUrl() const;
    // Replies to `method` on `path` (exact, without the query); unscripted paths get 404.
    void on(const QByteArray& method, const QString& path, Reply reply);
    // A JSON reply with a status and optional headers.
    static Response json(const QByteArray& body, int status = 200,
                         const QList<QPair<QByteArray, QByteArray>>& headers = {});

    void onQuery(QueryHandler handler) { _onQuery = std::move(handler); }
    // Emits "response" {"type", "value"} on a socket.
    static void respond(sio::ServerSocket& socket, const QString& type, const sio::Value& value);

    QList<Request> requests;
    int answered = 0; // REST replies written, held-back ones included once sent
    int aborts = 0;
    // Sockets delete themselves when their client goes; these pointers then turn null.
    QList<QPointer<sio::ServerSocket>> sockets;

private:
    void _write(QHttpServerResponder& responder, const Response& response);

    QHttpServer _http;
    sio::Server _sockets;
    quint16 _port = 0;
    QHash<QString, Reply> _replies;
    QueryHandler _onQuery;
};

} // namespace kavex::test
