// SPDX-License-Identifier: MIT
#include "http/TrustedProxies.h"

#include <QHttpServerRequest>

#include <stdexcept>

namespace kavex::server {
namespace {

// A listener on both protocols sees IPv4 peers as ::ffff:a.b.c.d.
QHostAddress plain(const QHostAddress& address) {
    bool isV4 = false;
    // The conversion reports success for a real IPv4 address and for a mapped one alike, so both
    // end up in one form; a genuine IPv6 address such as ::1 is returned as it came.
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

// "1.2.3.4", "1.2.3.4:80", "::1", "[::1]:80"; a null address otherwise.
QHostAddress hopAddress(QByteArray entry) {
    entry = entry.trimmed();
    if (entry.startsWith('[')) {
        const qsizetype close = entry.indexOf(']');
        // For "[::1]:80" the bracket closes at index 4, so three characters from index 1 give
        // "::1". Without a closing bracket the entry becomes empty and ends as a null address.
        entry = close > 0 ? entry.mid(1, close - 1) : QByteArray();
    } else if (entry.count(':') == 1) {
        entry.truncate(entry.indexOf(':'));
    }
    QHostAddress address;
    if (entry.isEmpty() || !address.setAddress(QString::fromLatin1(entry))) {
        return {};
    }
    return plain(address);
}

} // namespace

TrustedProxies TrustedProxies::parse(const QStringList& entries) {
    TrustedProxies proxies;
    for (const QString& entry : entries) {
        const QString text = entry.trimmed();
        std::pair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
        if (subnet.first.isNull()) {
            QHostAddress single;
            if (!single.setAddress(text)) {
                // One bad entry rejects the whole list: the caller gets the exception and no
                // partly filled object.
                throw std::invalid_argument(text.toStdString());
            }
            // contains() compares in the plain form, so a mapped address has to be stored as IPv4
            // too. It then gets prefix 32, while ::1 gets 128, and either matches itself alone.
            single = plain(single);
            subnet = {single, single.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        proxies._subnets.append(subnet);
    }
    return proxies;
}

bool TrustedProxies::contains(const QHostAddress& address) const {
    const QHostAddress normal = plain(address);
    for (const auto& subnet : _subnets) {
        if (normal.isInSubnet(subnet)) {
            return true;
        }
    }
    return false;
}

QHostAddress TrustedProxies::clientOf(const QHostAddress& peer,
                                      const QByteArray& forwardedFor) const {
    QHostAddress client = plain(peer);
    if (!contains(client)) {
        return client;
    }
    const QList<QByteArray> hops = forwardedFor.split(',');
    for (qsizetype i = hops.size() - 1, read = 0; i >= 0 && read < kMaxHops; --i, ++read) {
        const QHostAddress hop = hopAddress(hops.at(i));
        if (hop.isNull()) {
            break;
        }
        // Taken before the test below, so when the entries or kMaxHops run out, or the next entry
        // is unreadable, the answer is the last listed hop.
        client = hop;
        if (!contains(hop)) {
            break;
        }
    }
    return client;
}

QHostAddress TrustedProxies::clientOf(const QHttpServerRequest& request) const {
    if (!contains(request.remoteAddress())) {
        return plain(request.remoteAddress());
    }
    QByteArray forwardedFor;
    for (const auto& [name, value] : request.headers()) {
        if (name.compare("x-forwarded-for", Qt::CaseInsensitive) == 0) {
            // Joined in arrival order, so the rightmost entry of the last line is the first one
            // read.
            forwardedFor += (forwardedFor.isEmpty() ? "" : ",") + value;
        }
    }
    return clientOf(request.remoteAddress(), forwardedFor);
}

} // namespace kavex::server
