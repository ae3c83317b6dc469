// SPDX-License-Identifier: MIT
#pragma once

#include "infrastructure/api/HttpResponse.h"
#include "infrastructure/services/ContentInterceptorService.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace kavex {

// The one HTTP client of the backend: JSON in and out, paths relative to the backend
// origin, every successful response passed through the interceptor. A status outside
// 2xx or a transport failure raises ApiError, a body that is not JSON FormatError.
class ApiBase {
public:
    using Query = QList<QPair<QString, QString>>;

    ApiBase(std::shared_ptr<ContentInterceptorService> interceptor, const QString& baseUrl);

    QCoro::Task<HttpResponse> getData(const QString& path, const Query& query = {});
    QCoro::Task<HttpResponse> postData(const QString& path, const QByteArray& jsonBody);
    QCoro::Task<HttpResponse> putData(const QString& path, const QByteArray& jsonBody);
    QCoro::Task<HttpResponse> deleteData(const QString& path);

    // A request that hears nothing for this long fails, so that no caller waits forever.
    static constexpr int kTransferTimeoutMs = 30'000;
    // Larger answers than this are refused rather than held in memory.
    static constexpr qint64 kMaxResponseBytes = 16 * 1024 * 1024;

private:
    QCoro::Task<HttpResponse> send(QByteArray verb, const QString& path, const Query& query,
                                   QByteArray body);

    std::shared_ptr<ContentInterceptorService> _interceptor;
    QUrl _baseUrl;
    QNetworkAccessManager _network;
};

} // namespace kavex
