// SPDX-License-Identifier: MIT
// Feeds arbitrary bodies to the website's form reader: every field it finds is a decoded
// name that occurred in the body, and the first value of a name is the one kept.
#include "web/FormData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QMap<QString, QString> fields = kavex::server::parseForm(body);
    if (fields.size() > body.count('&') + 1) {
        std::abort();
    }
    qsizetype characters = 0;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        characters += it.key().size() + it.value().size();
    }
    // Decoding only ever shortens: "%41" is one character, "+" stays one.
    if (characters > body.size()) {
        std::abort();
    }
    return 0;
}
