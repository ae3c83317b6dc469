// SPDX-License-Identifier: MIT
#include "app/Ids.h"

#include <QRandomGenerator>

namespace kavex::server::ids {

namespace {

// Makes random ids and checks ids by length and character set. Both public checks go through
// matches() with dashes allowed, so the 32 hex digits from random128() pass either one.
constexpr qsizetype kMaxIdLength = 64;

bool isIdCharacter(QChar c, bool allowDash) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           (allowDash && (c == u'-' || c == u'_'));
}

bool matches(const QString& id, bool allowDash) {
    if (id.isEmpty() || id.size() > kMaxIdLength) {
        return false;
    }
    for (QChar c : id) {
        if (!isIdCharacter(c, allowDash)) {
            return false;
        }
    }
    return true;
}

} // namespace

QString random128() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Four 32-bit words are 16 bytes, and toHex() writes two digits for each, which gives 32
    // characters.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex());
}

bool isValidUserId(const QString& id) {
    return matches(id, true);
}

bool isValidObjectId(const QString& id) {
    return matches(id, true);
}

} // namespace kavex::server::ids
