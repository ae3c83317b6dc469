// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

namespace kavex::rendering {

// An answer's Markdown as a screen reader reads it: plain text block by block, one block a
// line, with formulas in their spoken form (TeX where there is none) and each code block
// named by its language ("Код на Python: …").
[[nodiscard]] QString answerReadingText(QStringView markdown);

// "Python" for a fence's "py"; the name as written when it is not known.
[[nodiscard]] QString codeLanguageTitle(QStringView fenceName);

} // namespace kavex::rendering
