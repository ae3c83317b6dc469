// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace kavex::server {

// The demonstration answer: fixed Markdown that shows everything the client renders
// (paragraphs, lists, a code block, inline and display formulas, a table), quoting the
// question, and saying plainly that no AI wrote it.
[[nodiscard]] QString demoAnswer(const QString& question);
// Splits a text into the fragments a model would stream: a word with its spacing.
[[nodiscard]] QStringList streamingFragments(const QString& text);
// Where the fragment that starts at from ends: streamingFragments, one at a time.
[[nodiscard]] qsizetype nextFragmentEnd(const QString& text, qsizetype from);

} // namespace kavex::server
