// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace kavex {

// One found piece of the conversation: characters [from, to) of a part (a selectable unit)
// of an entry.
struct FindHighlight {
    int entry = 0;
    int part = 0;
    int from = 0;
    int to = 0;
    bool operator==(const FindHighlight&) const = default;
};

// What the list marks: every match of a find, ordered by entry, and which one is current.
struct FindHighlights {
    std::vector<FindHighlight> matches;
    int current = -1; // index into matches, or -1
    bool operator==(const FindHighlights&) const = default;
};

} // namespace kavex
