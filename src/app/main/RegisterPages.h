// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

class AppRouter;
class ServiceRegistry;

// The page of every route. Dialogs and settings pages whose screens are not built yet get
// a placeholder card that names them and closes.
void registerPages(AppRouter& router, ServiceRegistry& registry);

} // namespace kavex
