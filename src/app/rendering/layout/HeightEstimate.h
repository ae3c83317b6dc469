// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/layout/AnswerStyle.h"

#include <QFont>
#include <QStringView>

namespace kavex::rendering {

// Guesses of how tall text lays out, from its characters alone: lines wrapped at an average
// character width. A long conversation takes them for the entries out of view until those
// are laid out, so that it opens without laying out what nobody looks at.

// Plain text with its line breaks kept, lines lineHeight apart.
[[nodiscard]] qreal estimatePlainHeight(QStringView text, const QFont& font, qreal lineHeight,
                                        qreal width);
// A Markdown answer as the answer renderer lays it out in the style.
[[nodiscard]] qreal estimateAnswerHeight(QStringView text, const AnswerStyle& style, qreal width);

} // namespace kavex::rendering
