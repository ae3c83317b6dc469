// SPDX-License-Identifier: MIT
#pragma once

#include <utility>

namespace kavex {

// Records are values: a change is a copy with some fields replaced.
//   auto renamed = copyWith(chat, [](ChatInfo& c) { c.name = u"Новое имя"_s; });
template <class Record, class Change>
[[nodiscard]] Record copyWith(Record record, Change&& change) {
    std::forward<Change>(change)(record);
    return record;
}

} // namespace kavex
