// SPDX-License-Identifier: MIT
#pragma once

#include "app/KavexServer.h"
#include "app/Log.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace kavex::server::testing {

// A server on a free loopback port with its own SQLite file, running in this process.
struct ServerFixture {
    // Members are destroyed in reverse order, so the server goes before the folder that holds its
    // SQLite file. Swapping the two would remove the folder under a running server.
    QTemporaryDir dir;
    std::unique_ptr<KavexServer> server;

    explicit ServerFixture(int demoDelayMs = 0, const QString& database = {},
                           const std::function<void(ServerConfig&)>& adjust = {}) {
        log::setQuiet(true);
        // An empty environment keeps the variables of the machine running the tests out of the
        // configuration.
        ServerConfig config = ServerConfig::fromEnvironment({});
        // Port 0 lets the system pick a free port, so callers take the address from origin().
        config.port = 0;
        config.dataDir = dir.path();
        config.database =
            database.isEmpty() ? QStringLiteral("sqlite:") + dir.filePath("test.sqlite") : database;
        config.demoDelayMs = demoDelayMs;
        // Runs after the fixture's own settings and before the server is built, so a test can
        // override any of them.
        if (adjust) {
            adjust(config);
        }
        server = std::make_unique<KavexServer>(config);
        server->start();
    }

    [[nodiscard]] QString origin() const { return server->origin(); }
};

// One HTTP exchange, waited for on the event loop.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    // A body that is not a JSON object gives an empty object, not an error.
    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Returns the first match. An absent header and an empty one look the same to the caller.
    [[nodiscard]] QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

inline HttpResult send(QNetworkAccessManager& network, const QByteArray& method, const QUrl& url,
                       const QByteArray& body = {},
                       const QByteArray& contentType = QByteArrayLiteral("application/json"),
                       const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {}) {
    QNetworkRequest request(url);
    // Redirects are not followed, so a test can check the 303 and its Location itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }
    for (const auto& [name, value] : extraHeaders) {
        request.setRawHeader(name, value);
    }
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Gives up after ten seconds. The result is then read from the unfinished reply, with status 0
    // if no response has come.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->readAll(), reply->rawHeaderPairs()};
    reply->deleteLater();
    return result;
}

} // namespace kavex::server::testing
