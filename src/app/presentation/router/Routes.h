// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/router/PageRouteInfo.h"
#include "presentation/router/RouteArgs.h"

namespace kavex {

// One type per route of the table, so that screens say `push(MainRoute())` and a route
// with a required argument record cannot be requested without it.
#define KAVEX_PLAIN_ROUTE(Name)                                                                    \
    struct Name : PageRouteInfo {                                                                  \
        static constexpr char16_t kName[] = u"" #Name;                                             \
        Name()                                                                                     \
            : PageRouteInfo(QString::fromUtf16(kName)) {}                                          \
    };
// The route's name doubles as its type's name: u"" #Name joins into one char16_t literal, so kName
// for SettingsAccountRoute is u"SettingsAccountRoute". Name##Args likewise demands a type called
// SettingsAccountRouteArgs. The record is taken by value and moved into the base, and explicit
// keeps a bare record from turning into a route unnoticed.
#define KAVEX_ARGS_ROUTE(Name)                                                                     \
    struct Name : PageRouteInfo {                                                                  \
        static constexpr char16_t kName[] = u"" #Name;                                             \
        explicit Name(Name##Args args)                                                             \
            : PageRouteInfo(QString::fromUtf16(kName), std::move(args)) {}                         \
    };

// RouteStack::push() finds a route by comparing names exactly, so each name here must match the
// one in the route table. One without an entry there compiles but is only reported when pushed.
KAVEX_PLAIN_ROUTE(LandingRoute)
KAVEX_ARGS_ROUTE(RemoveChatDialogRoute)
KAVEX_ARGS_ROUTE(RenameChatDialogRoute)
KAVEX_PLAIN_ROUTE(LogOutDialogRoute)
KAVEX_PLAIN_ROUTE(MacosSettingsModalRoute)
KAVEX_PLAIN_ROUTE(MainRoute)
KAVEX_PLAIN_ROUTE(SettingsRoute)
KAVEX_ARGS_ROUTE(SettingsAccountRoute)
KAVEX_PLAIN_ROUTE(SettingsShortcutsRoute)

#undef KAVEX_PLAIN_ROUTE
#undef KAVEX_ARGS_ROUTE

} // namespace kavex
