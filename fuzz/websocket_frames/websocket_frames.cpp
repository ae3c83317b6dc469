// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the reader of a client's WebSocket frames, as a connection would
// bring them: the first byte says where the input is cut into two reads. The same bytes cut
// anywhere else, or read one at a time, must give the same messages, and a text message must
// be UTF-8 as it came.
#include "socketio/FrameReader.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr quint64 kMaxMessage = 4096;

struct Seen {
    sio::FrameReader::Kind kind;
    QByteArray payload;
    quint16 code;
};

// Every item the reader gives for input cut at the offsets in cuts (in order).
std::vector<Seen> readCut(QByteArrayView input, const std::vector<qsizetype>& cuts) {
    sio::FrameReader reader(kMaxMessage);
    std::vector<Seen> seen;
    qsizetype from = 0;
    const auto drain = [&] {
        for (;;) {
            const sio::FrameReader::Item item = reader.next();
            if (item.kind == sio::FrameReader::Kind::None) {
                return;
            }
            seen.push_back({item.kind, item.payload.toByteArray(), item.code});
        }
    };
    for (const qsizetype cut : cuts) {
        reader.append(input.sliced(from, cut - from));
        from = cut;
        drain();
    }
    reader.append(input.sliced(from));
    drain();
    return seen;
}

bool same(const std::vector<Seen>& a, const std::vector<Seen>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].payload != b[i].payload || a[i].code != b[i].code) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const std::vector<Seen> whole = readCut(input, {});
    for (const Seen& item : whole) {
        if (item.payload.size() > qsizetype(kMaxMessage)) {
            std::abort();
        }
        if (item.kind == sio::FrameReader::Kind::Text &&
            (!sio::FrameReader::isValidUtf8(item.payload) ||
             QString::fromUtf8(item.payload).toUtf8() != item.payload)) {
            std::abort();
        }
    }
    const qsizetype cut = input.isEmpty() ? 0 : qsizetype(data[0]) % (input.size() + 1);
    if (!same(whole, readCut(input, {cut}))) {
        std::abort();
    }
    if (input.size() <= 512) {
        std::vector<qsizetype> everyByte;
        for (qsizetype i = 1; i < input.size(); ++i) {
            everyByte.push_back(i);
        }
        if (!same(whole, readCut(input, everyByte))) {
            std::abort();
        }
    }
    return 0;
}
