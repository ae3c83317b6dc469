// SPDX-License-Identifier: MIT
#include "web/FormData.h"

#include <QUrl>

namespace kavex::server {

// Decodes what a browser sends, form bodies into a map and single cookies into strings; both take
// the first match when a name occurs twice.
QMap<QString, QString> parseForm(const QByteArray& body) {
    QMap<QString, QString> fields;
    for (QByteArray pair : body.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        // Done before percent-decoding, so that a real plus sent as %2B survives: "a+b%2Bc"
        // becomes "a b+c".
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        const QString name = QUrl::fromPercentEncoding(key);
        if (!fields.contains(name)) {
            fields.insert(name, QUrl::fromPercentEncoding(value));
        }
    }
    return fields;
}

QString cookieValue(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [header, value] : request.headers()) {
        if (header.compare("cookie", Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArray& part : value.split(';')) {
            const QByteArray cookie = part.trimmed();
            // The "=" is part of the match, so a cookie whose name merely begins with this one is
            // passed over.
            if (cookie.startsWith(name + '=')) {
                return QString::fromLatin1(cookie.mid(name.size() + 1));
            }
        }
    }
    return {};
}

} // namespace kavex::server
