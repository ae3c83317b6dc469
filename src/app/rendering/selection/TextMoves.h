// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/SelectionEvent.h"

#include <QString>

#include <optional>
#include <utility>

namespace kavex::rendering {

// Where a selection edge in plain text goes when the keyboard moves it by a character (a
// whole grapheme) or a word (to the end of the next word, or the start of the previous one);
// nothing when it is already at the text's end in that direction.
[[nodiscard]] std::optional<int> movedInText(const QString& text, int offset,
                                             SelectionEvent::Granularity granularity, bool forward);

// The word around an offset: a run of letters and digits, or of what lies between words. An
// offset just after a word counts as in it (a click on a word's last letter lands there).
[[nodiscard]] std::pair<int, int> wordAround(const QString& text, int offset);

} // namespace kavex::rendering
