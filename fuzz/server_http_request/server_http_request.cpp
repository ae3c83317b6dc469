// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes, cut into chunks, to the budget of one HTTP request: the head is
// judged once it is complete and no request may read past its budget.
#include "http/RequestMeter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using kavex::server::ConnectionLimits;
using kavex::server::RequestMeter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    ConnectionLimits limits;
    limits.maxRequestBytes = 4096;
    limits.socketPath = QStringLiteral("/socket.io/");
    limits.allowedOrigins = {QStringLiteral("https://app.example.org")};
    RequestMeter meter(limits);
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    // The first byte sets the chunk size, as the network would cut the stream.
    const qsizetype chunk = qsizetype(data[0]) + 1;
    QByteArray buffered;
    qint64 total = 0;
    for (qsizetype pos = 0; pos < input.size(); pos += chunk) {
        const QByteArray piece = input.mid(pos, chunk);
        buffered += piece;
        total += piece.size();
        const auto verdict = meter.onData(
            QByteArrayView(piece).first(qMin(piece.size(), RequestMeter::kMaxHead + 4)),
            piece.size());
        switch (verdict) {
        case RequestMeter::Verdict::Continue:
            if (total > limits.maxRequestBytes) {
                std::abort();
            }
            break;
        case RequestMeter::Verdict::HandOver:
            if (!buffered.startsWith("GET /socket.io/") ||
                !buffered.left(buffered.indexOf('\n')).endsWith("HTTP/1.1\r") ||
                !buffered.toLower().contains("websocket")) {
                std::abort();
            }
            return 0;
        case RequestMeter::Verdict::TooLarge:
        case RequestMeter::Verdict::HeadTooLarge:
        case RequestMeter::Verdict::WrongOrigin:
            return 0;
        }
    }
    return 0;
}
