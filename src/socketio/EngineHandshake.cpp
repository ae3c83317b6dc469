// SPDX-License-Identifier: MIT
#include "EngineHandshake.h"

#include "JsonReader.h"
#include "JsonWriter.h"

namespace sio {

namespace {

// Converts the session parameters of the open packet to and from JSON, both directions using the
// same keys. Reading works on outside data, so it checks the session id and both timings before a
// handshake is handed out; the first failed check ends it with a reason. The limit here is in
// milliseconds, 86,400,000 for one day.
constexpr qint64 kMaxTiming = 24LL * 60 * 60 * 1000;

} // namespace

QByteArray EngineHandshake::toJson() const {
    Array upgradeList;
    for (const auto& name : upgrades) {
        upgradeList.emplace_back(name);
    }
    Value value;
    value.insert(QStringLiteral("sid"), sid);
    value.insert(QStringLiteral("upgrades"), std::move(upgradeList));
    value.insert(QStringLiteral("pingInterval"), pingInterval);
    value.insert(QStringLiteral("pingTimeout"), pingTimeout);
    value.insert(QStringLiteral("maxPayload"), maxPayload);
    return JsonWriter::write(value);
}

Decoded<EngineHandshake> EngineHandshake::fromJson(QByteArrayView json) {
    using Result = Decoded<EngineHandshake>;
    auto parsed = JsonReader::read(json);
    if (!parsed) {
        return Result::failure(QStringLiteral("handshake: ") + parsed.error);
    }
    const Value& value = *parsed.value;
    if (!value.isObject() || !value[QStringLiteral("sid")].isString() ||
        value[QStringLiteral("sid")].toString().isEmpty()) {
        return Result::failure(QStringLiteral("handshake without a session id"));
    }
    EngineHandshake handshake;
    handshake.sid = value[QStringLiteral("sid")].toString();
    for (const auto& name : value[QStringLiteral("upgrades")].toArray()) {
        handshake.upgrades.append(name.toString());
    }
    // The fallback of -1 lies outside the accepted range, so a timing that falls back to it is
    // refused instead of silently taking the struct's default.
    const qint64 interval = value[QStringLiteral("pingInterval")].toInteger(-1);
    const qint64 timeout = value[QStringLiteral("pingTimeout")].toInteger(-1);
    if (interval <= 0 || interval > kMaxTiming || timeout <= 0 || timeout > kMaxTiming) {
        return Result::failure(QStringLiteral("handshake with invalid ping timings"));
    }
    // The range check above makes the narrowing lossless; even interval plus timeout, at most
    // 172,800,000, fits an int.
    handshake.pingInterval = int(interval);
    handshake.pingTimeout = int(timeout);
    // Unlike the timings, this key is optional: without it the default of 1000000 stays.
    if (value.contains(QStringLiteral("maxPayload"))) {
        handshake.maxPayload = value[QStringLiteral("maxPayload")].toInteger(handshake.maxPayload);
    }
    return Result::success(std::move(handshake));
}

} // namespace sio
