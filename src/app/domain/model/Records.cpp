// SPDX-License-Identifier: MIT
// Hashes of the plain domain records, kept together: each is one line over its fields.
#include "core/Hash.h"
#include "domain/model/AppConfig.h"
#include "domain/model/GptModel.h"
#include "domain/model/Message.h"
#include "domain/model/MessageResponse.h"
#include "domain/model/UserEvent.h"
#include "domain/model/UserInfo.h"

#include <QUuid>

namespace kavex {

// Combines a type name, the caller's seed and a record's fields into one hash, and also creates
// the ids of new messages. The type name goes in first, so that records of different types with
// the same field values start from different input. UserEvent differs from the others because its
// parameters are a map, which is folded in entry by entry.
size_t qHash(const MessageResponse& v, size_t seed) {
    return hashing::record(u"MessageResponse", seed, v.id, v.question, v.response, v.chatInfo,
                           v.imageUrl);
}

size_t qHash(const GptModel& v, size_t seed) {
    return hashing::record(u"GptModel", seed, v.title, v.id, v.svg, v.stars, v.take, v.deprecated,
                           v.image, v.description);
}

size_t qHash(const UserInfo& v, size_t seed) {
    return hashing::record(u"UserInfo", seed, v.id, v.email, v.name);
}

size_t qHash(const AppConfig& v, size_t seed) {
    return hashing::record(u"AppConfig", seed, v.contactFormShowIn);
}

size_t qHash(const ImageModel& v, size_t seed) {
    return hashing::record(u"ImageModel", seed, v.image, v.fileName);
}

size_t qHash(const Message& v, size_t seed) {
    return hashing::record(u"Message", seed, v.id, v.message, v.fromUser, v.image, v.imageUrl,
                           v.hasActionButtons);
}

size_t qHash(const UserEvent& v, size_t seed) {
    // The hash of the name becomes the seed of the loop, so an event without parameters keeps
    // exactly this value. QVariantMap iterates in key order, which makes the result independent of
    // the order of insertion.
    seed = hashing::record(u"UserEvent", seed, v.name);
    for (auto it = v.parameters.cbegin(); it != v.parameters.cend(); ++it) {
        seed =
            hashing::mix(seed, qHashMulti(0, it.key(), it.value().toString(), it.value().typeId()));
    }
    return seed;
}

QString Message::newId() {
    // A random UUID in its 36-character form, hyphens kept.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace kavex
