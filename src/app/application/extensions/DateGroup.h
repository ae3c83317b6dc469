// SPDX-License-Identifier: MIT
#pragma once

namespace kavex {

// The headings of the history list; older (and future) chats get one heading per day.
enum class DateGroup { today, yesterday, days7, days30, arbitrary };

} // namespace kavex
