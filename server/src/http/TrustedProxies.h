// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

#include <utility>

class QHttpServerRequest;

namespace kavex::server {

// The balancers in front of this instance. Behind one, every client arrives from the
// balancer's address; the client's own travels in X-Forwarded-For, which only a balancer
// listed here is believed on, as anyone else could write any address there.
class TrustedProxies {
public:
    TrustedProxies() = default;
    // Addresses ("10.0.0.5", "::1") and subnets ("10.0.0.0/8"); throws std::invalid_argument
    // naming the first entry that is neither.
    static TrustedProxies parse(const QStringList& entries);

    [[nodiscard]] bool isEmpty() const { return _subnets.isEmpty(); }
    [[nodiscard]] bool contains(const QHostAddress& address) const;
    // Who sent what arrived from peer: peer itself unless it is a trusted balancer; then, read
    // from the right (each balancer appends whom it heard from), the first address that is
    // not a trusted balancer. An entry that is not an address ends the reading at the last
    // trusted hop, so no client picks a bucket by writing garbage.
    [[nodiscard]] QHostAddress clientOf(const QHostAddress& peer,
                                        const QByteArray& forwardedFor) const;

    // The same for a request, over all its X-Forwarded-For lines in order.
    [[nodiscard]] QHostAddress clientOf(const QHttpServerRequest& request) const;

    // More entries than this are not read (a header can carry thousands).
    static constexpr int kMaxHops = 32;

private:
    QList<std::pair<QHostAddress, int>> _subnets;
};

} // namespace kavex::server
