// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

class ServiceRegistry;

// Registers the screen controllers, each built anew on every lookup.
void registerControllers(ServiceRegistry& registry);

} // namespace kavex
