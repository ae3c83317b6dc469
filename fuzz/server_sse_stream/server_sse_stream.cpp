// SPDX-License-Identifier: MIT
// Feeds an arbitrary model provider stream to the server-sent event reader, cut into
// chunks anywhere: the events must not depend on where the chunks were cut, and no event
// may be longer than the stream.
#include "providers/SseParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using kavex::server::SseParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    constexpr qsizetype kMaxLine = 1024;

    SseParser whole(kMaxLine);
    QList<QByteArray> expected;
    const bool wholeValid = whole.feed(stream, expected);

    SseParser pieces(kMaxLine);
    QList<QByteArray> events;
    bool valid = true;
    const qsizetype chunk = qsizetype(data[0] % 16) + 1;
    for (qsizetype pos = 0; pos < stream.size() && valid; pos += chunk) {
        valid = pieces.feed(stream.mid(pos, chunk), events);
    }
    if (valid && wholeValid && events != expected) {
        std::abort();
    }
    for (const QByteArray& event : events) {
        if (event.size() > stream.size()) {
            std::abort();
        }
    }
    return 0;
}
