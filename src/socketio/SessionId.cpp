// SPDX-License-Identifier: MIT
#include "SessionId.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace sio {

// Encodes 15 of the 16 random bytes drawn: a multiple of three gives Base64 without "=" padding.
QString newSessionId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), 15);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace sio
