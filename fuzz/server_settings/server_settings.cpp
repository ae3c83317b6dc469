// SPDX-License-Identifier: MIT
// Feeds arbitrary settings files to the server's configuration: anything is either taken
// or refused with a ConfigError, and what is taken passes or fails validation the same way.
#include "app/ServerConfig.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using kavex::server::ConfigError;
using kavex::server::ServerConfig;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir base; // svgFile names resolve in an empty folder
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    ServerConfig config = ServerConfig::fromEnvironment({});
    try {
        config.applySettings(text, base.path());
    } catch (const ConfigError&) {
        return 0;
    }
    try {
        config.validate();
    } catch (const ConfigError&) {
        return 0;
    }
    if (config.models.isEmpty() || config.socketPayloadLimit() <= 0 ||
        config.requestTimeoutMs < 100) {
        std::abort();
    }
    return 0;
}
