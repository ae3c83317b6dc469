// SPDX-License-Identifier: MIT
#include "http/RequestMeter.h"

#include "http/WebSocketUpgrade.h"

namespace kavex::server {

// Gathers a request's head across chunks, has it classified once, and adds up bytes until
// answered() clears the state for the next request. Once the head has been checked, only the byte
// total can still end the request.
RequestMeter::Verdict RequestMeter::onData(QByteArrayView chunk, qint64 arrived) {
    if (!_headChecked) {
        // The cap leaves room for a head of 16384 bytes and the 4 that end it, so _head never
        // exceeds 16388 bytes.
        _head.append(chunk.first(qMin(chunk.size(), kMaxHead + 4 - _head.size())));
        const qsizetype end = _head.indexOf(QByteArrayView("\r\n\r\n"));
        if (end < 0 && _head.size() > kMaxHead) {
            return Verdict::HeadTooLarge;
        }
        if (end >= 0) {
            _headChecked = true;
            const QByteArray head = _head.first(end);
            _head.clear();
            switch (classifyUpgrade(head, _limits.socketPath, _limits.allowedOrigins)) {
            case UpgradeVerdict::NotAnUpgrade:
                break;
            case UpgradeVerdict::WrongOrigin:
                return Verdict::WrongOrigin;
            case UpgradeVerdict::Accepted:
                return Verdict::HandOver;
            }
        }
    }
    _received += arrived;
    return _received > _limits.maxRequestBytes ? Verdict::TooLarge : Verdict::Continue;
}

void RequestMeter::answered() {
    _received = 0;
    _headChecked = false;
    _head.clear();
}

} // namespace kavex::server
