// SPDX-License-Identifier: MIT
#include "http/RequestMeter.h"

#include "http/WebSocketUpgrade.h"

namespace kavex::server {

RequestMeter::Verdict RequestMeter::onData(QByteArrayView buffered, qint64 arrived) {
    if (!_headChecked) {
        const qsizetype end = buffered.indexOf(QByteArrayView("\r\n\r\n"));
        if (end < 0 && buffered.size() > kMaxHead) {
            return Verdict::HeadTooLarge;
        }
        if (end >= 0) {
            _headChecked = true;
            switch (classifyUpgrade(buffered.first(end).toByteArray(), _limits.socketPath,
                                    _limits.allowedOrigins)) {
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
}

} // namespace kavex::server
