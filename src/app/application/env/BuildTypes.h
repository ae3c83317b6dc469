// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kavex {

// The application stores a build can target, in their fixed order.
enum class Store { appgallery, rustore, appstore, googleplay, xiaomi };

// Visual platform styles; selects the look of the busy indicator.
enum class SystemPlatform { system, ios, android };

// The build flavour: which store this build targets.
class Flavor {
public:
    explicit Flavor(Store store)
        : _store(store) {}
    [[nodiscard]] Store store() const { return _store; }

private:
    Store _store;
};

} // namespace kavex
