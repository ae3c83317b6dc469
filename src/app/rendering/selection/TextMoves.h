// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/SelectionEvent.h"

#include <QString>

#include <optional>

namespace kavex::rendering {

// Where a selection edge in plain text goes when the keyboard moves it by a character (a
// whole grapheme) or a word (to the end of the next word, or the start of the previous one);
// nothing when it is already at the text's end in that direction.
[[nodiscard]] std::optional<int> movedInText(const QString& text, int offset,
                                             SelectionEvent::Granularity granularity, bool forward);

} // namespace kavex::rendering
