// SPDX-License-Identifier: MIT
#include "presentation/controllers/RegisterControllers.h"

#include "core/ServiceRegistry.h"

namespace kavex {

void registerControllers(ServiceRegistry& registry)
{
    Q_UNUSED(registry);
}

} // namespace kavex
